"""The rate dialogs and the iOS rate menu, written by make_assets.py.

  NativeAndroidRateDialogMenu         the star dialog laid out for landscape screens
  PotraitNativeAndroidRateDialogMenu  the same dialog laid out for upright portrait screens
  IOSRateMenu                         the small iOS rate menu (loading, then thanks, and OK)

UI elements are placed in pixels of the 720x1280 reference screen from the screen's centre and
scale with the smaller of the two ratios, so a landscape window scales them down hard: the
landscape layout is drawn large in reference pixels to come out at a readable size.

The star objects are named "0".."4" in the order of the dialog's `stars` list: the dialog reads
a clicked star's position from its name. Each star carries its button (transparent, under the
image), its image and a RateStarButton that hands the click to the dialog with the star.

The dim layer and the panel take the pointer (raycastTarget): a press on them is the dialog's,
so neither the hand nor a HUD button behind the dialog sees it. Star images and texts do not:
a press on a star's image reaches the star's button under it.
"""

from scene_parts import ui

PANEL_COLOR = [0.17, 0.21, 0.38, 1]
DIM_COLOR = [0, 0, 0, 0.55]
TITLE_COLOR = [1, 0.86, 0.3, 1]
TEXT_COLOR = [1, 1, 1, 1]
STAR_COLOR = [1, 0.8, 0.15, 1]
RATE_COLOR = [0.28, 0.78, 0.36, 1]
LATER_COLOR = [0.85, 0.87, 0.92, 1]
FINAL_COLOR = [0.2, 0.45, 0.3, 0.95]

STAR_COUNT = 5
UNLIT_STAR = "starOutline"
LIT_STAR = "star"

# Sizes in reference pixels, per layout: the panel, the star pitch and size, the text sizes and
# where each row sits (offsets from the screen's centre, y up).
LAYOUTS = {
    "NativeAndroidRateDialogMenu": {
        "panel": (1500, 1000), "title": (370, 76), "message": (275, 46), "stars": (110, 210, 180),
        "final": (-80, 1100, 110, 44), "buttons": (-340, 420, 130, 60, 260),
    },
    "PotraitNativeAndroidRateDialogMenu": {
        "panel": (660, 820), "title": (300, 50), "message": (215, 30), "stars": (70, 120, 104),
        "final": (-70, 600, 90, 28), "buttons": (-290, 260, 100, 40, 150),
    },
}


def _centre(type_name, offset, size, color, **fields):
    """A UI element placed from the screen's centre."""
    return ui(type_name, (0.5, 0.5), size, color, offset if offset != (0, 0) else None, **fields)


def _object(name, *components, object_id=None, active=True, children=None):
    o = {"name": name}
    if object_id:
        o["id"] = object_id
    if not active:
        o["active"] = False
    o["components"] = list(components)
    if children:
        o["children"] = children
    return o


def rate_dialog(name):
    """The star dialog of one layout, as a template document."""
    lay = LAYOUTS[name]
    panel_w, panel_h = lay["panel"]
    title_y, title_size = lay["title"]
    message_y, message_size = lay["message"]
    star_y, pitch, star_size = lay["stars"]
    final_y, final_w, final_h, final_text = lay["final"]
    buttons_y, button_w, button_h, button_text, button_gap = lay["buttons"]

    children = [
        # Dims the game behind the dialog and takes the pointer: a tap beside a star or a
        # button touches nothing behind the dialog.
        _object("Dim", _centre("Image", (0, 0), (6000, 6000), DIM_COLOR, raycastTarget=True)),
        _object("Panel", _centre("Image", (0, 0), (panel_w, panel_h), PANEL_COLOR,
                                 raycastTarget=True)),
        _object("Title", _centre("Text", (0, title_y), (panel_w - 40, title_size * 1.5),
                                 TITLE_COLOR, text="Enjoying", fontSize=title_size),
                object_id="title"),
        _object("Message", _centre("Text", (0, message_y), (panel_w - 40, message_size * 1.5),
                                   TEXT_COLOR, text="Tap a star to rate the game",
                                   fontSize=message_size)),
    ]
    for i in range(STAR_COUNT):
        x = (i - (STAR_COUNT - 1) / 2.0) * pitch
        star_id = "star%d" % i
        children.append(_object(
            str(i),
            _centre("Button", (x, star_y), (star_size, star_size), [1, 1, 1, 0],
                    onClick=[{"target": star_id, "method": "Clicked"}]),
            _centre("Image", (x, star_y), (star_size, star_size), STAR_COLOR, sprite=UNLIT_STAR),
            {"type": "RateStarButton", "fields": {"dialog": {"ref": "dialog"}}},
            object_id=star_id))
    children.append(_object(
        "FinalPanel", _centre("Image", (0, final_y), (final_w, final_h), FINAL_COLOR),
        object_id="finalPanel", active=False,
        children=[_object("FinalText", _centre(
            "Text", (0, final_y), (final_w - 20, final_h), TEXT_COLOR,
            text="Thank you! Rate us on the store?", fontSize=final_text))]))
    children.append(_object("RateButton", _centre(
        "Button", (button_gap, buttons_y), (button_w, button_h), RATE_COLOR,
        label="RATE", fontSize=button_text,
        onClick=[{"target": "dialog", "method": "rateInStoreClicked"}]), object_id="rateButton"))
    children.append(_object("ExitButton", _centre(
        "Button", (-button_gap, buttons_y), (button_w, button_h), LATER_COLOR,
        label="LATER", fontSize=button_text,
        onClick=[{"target": "dialog", "method": "laterBtnClicked"}]), object_id="exitButton"))

    root = {
        "name": name,
        "components": [{"type": "NativeAndroidRateDialogListener", "id": "dialog", "fields": {
            "passiveStar": UNLIT_STAR, "activeStar": LIT_STAR, "title": {"ref": "title"},
            "stars": [{"ref": "star%d" % i} for i in range(STAR_COUNT)],
            "finalPanel": {"ref": "finalPanel"}, "rateButton": {"ref": "rateButton"},
            "exitButton": {"ref": "exitButton"}}}],
        "children": children,
    }
    return {"kind": "template", "root": root}


def ios_rate_menu():
    """The iOS rate menu: a loading text, then a thank-you text, and OK, which closes it."""
    children = [
        _object("Dim", _centre("Image", (0, 0), (6000, 6000), DIM_COLOR, raycastTarget=True)),
        _object("Panel", _centre("Image", (0, 0), (600, 420), PANEL_COLOR, raycastTarget=True)),
        _object("Loading", _centre("Text", (0, 70), (560, 70), TEXT_COLOR, text="LOADING...",
                                   fontSize=40), object_id="loading"),
        _object("Ok", _centre("Text", (0, 70), (560, 70), TITLE_COLOR,
                              text="Thank you for rating!", fontSize=40), object_id="ok"),
        _object("OkButton", _centre("Button", (0, -90), (260, 100), RATE_COLOR, label="OK",
                                    fontSize=48,
                                    onClick=[{"target": "menu", "method": "okButtonCLicked"}])),
    ]
    root = {
        "name": "IOSRateMenu",
        "components": [{"type": "IOSRateMenuSupportManager", "id": "menu", "fields": {
            "txt_Loading": {"ref": "loading"}, "txt_Ok": {"ref": "ok"}, "timer": 1}}],
        "children": children,
    }
    return {"kind": "template", "root": root}


def documents():
    """Relative path under assets/ (without the extension) -> template document."""
    out = {name: rate_dialog(name) for name in LAYOUTS}
    out["IOSRateMenu"] = ios_rate_menu()
    return out
