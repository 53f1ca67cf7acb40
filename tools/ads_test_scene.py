"""The ad test scene, Scenes/AdsTest.json: the developer's panel of ad requests.

Written by make_assets.py, which passes itself in for its scene helpers. The panel has one
button per operation of the TestingAds component, in rows by ad kind, and under them the log
view, where TestingAds mirrors the latest log line. The bottom of the screen is left to the
banner and the MREC view, which the ad controller puts there (bottom centre), so the buttons
that hide them stay in reach. BACK returns to the menu. The scene also holds the persistent
sample listener (PluginCallbacksTest) and the two empty components of the test scene.

Sizes are reference pixels of the 720x1280 screen; every element hangs from the top edge
(anchor y = 1) at a distance below it, so the layout keeps to the top on a taller screen.
"""

SCENE_PATH = "Scenes/AdsTest.json"

BACKGROUND = [0.07, 0.09, 0.15, 1]
LOG_BACKGROUND = [0, 0, 0, 0.55]
LOG_TEXT = [0.72, 1, 0.78, 1]
PLACEHOLDER = [1, 1, 1, 0.05]

VIEW_COLOR = [0.27, 0.5, 0.9, 1]
INTERSTITIAL_COLOR = [0.95, 0.58, 0.2, 1]
REWARDED_COLOR = [0.28, 0.74, 0.38, 1]
TOOL_COLOR = [0.9, 0.91, 0.94, 1]

# The title row, then the rows of buttons, then the log view, all from the top down.
TITLE_Y = 56
FIRST_ROW_Y = 130
ROW_PITCH = 62
BUTTON_SIZE = (144, 54)
BUTTON_FONT = 24
LABEL_SIZE = (230, 54)
LABEL_X = -225
COLUMN_X = (-36, 116, 268)
LOG_HEIGHT = 160
LOG_GAP = 18
# The ad views' share of the bottom: the MREC view is 500 reference pixels high.
AD_VIEWS_HEIGHT = 500

# One row per ad kind: its label, its colour and its buttons (label, TestingAds operation).
ROWS = [
    ("BANNER", VIEW_COLOR,
     [("SHOW", "ShowBanner"), ("HIDE", "HideBanner"), ("DESTROY", "DestroyBanner")]),
    ("ADAPTIVE", VIEW_COLOR,
     [("SHOW", "ShowAdaptiveBanner"), ("HIDE", "HideAdaptiveBanner"),
      ("DESTROY", "DestroyAdaptiveBanner")]),
    ("NATIVE (MREC)", VIEW_COLOR,
     [("SHOW", "ShowNativeBanner"), ("HIDE", "HideNativeBanner"),
      ("DESTROY", "DestroyNativeBanner")]),
    ("IDLE NATIVE", VIEW_COLOR,
     [("SHOW", "ShowIdleNativeBanner"), ("HIDE", "HideIdleNativeBanner")]),
    ("STATIC", INTERSTITIAL_COLOR,
     [("LOAD", "RequestStaticAd"), ("SHOW", "ShowStaticAd")]),
    ("INTERSTITIAL", INTERSTITIAL_COLOR,
     [("LOAD", "RequestInterstitilAd"), ("SHOW", "ShowInterstitilAd")]),
    ("REWARDED", REWARDED_COLOR,
     [("LOAD", "RequestRewardedAd"), ("SHOW", "ShowRewardedAd"),
      ("CHECK", "CheckAndShowRewardedAd")]),
    ("REWARDED INT.", REWARDED_COLOR,
     [("LOAD", "RequestRewardedInterstitialAd"), ("SHOW", "ShowRewardedInterstitialAd")]),
]


def top(lib, name, type_name, x, y, size, color, **fields):
    """A UI element whose centre is `x` right of the middle and `y` below the top edge."""
    node = lib.Node(name)
    node.components.append(lib.ui(type_name, (0.5, 1), size, color, offset=(x, -y), **fields))
    return node


def button(lib, name, x, y, size, color, label, method, target="testingAds", font=BUTTON_FONT):
    return top(lib, name, "Button", x, y, size, color, label=label, fontSize=font,
               onClick=[{"target": target, "method": method}])


def panel_rows(lib):
    nodes = []
    for i, (kind, color, buttons) in enumerate(ROWS):
        y = FIRST_ROW_Y + i * ROW_PITCH
        nodes.append(top(lib, "Row%d" % i, "Text", LABEL_X, y, LABEL_SIZE, lib.TEXT_COLOR,
                         text=kind, fontSize=24))
        for column, (label, method) in enumerate(buttons):
            nodes.append(button(lib, method, COLUMN_X[column], y, BUTTON_SIZE, color, label,
                                method))
    return nodes


def log_view(lib):
    """The log mirror's text on a dark box under the rows."""
    height_top = FIRST_ROW_Y + (len(ROWS) - 1) * ROW_PITCH + BUTTON_SIZE[1] // 2 + LOG_GAP
    y = height_top + LOG_HEIGHT / 2
    # The box takes the pointer, as a panel does; the text on it does not.
    box = top(lib, "LogBackground", "Image", 0, y, (696, LOG_HEIGHT), LOG_BACKGROUND,
              raycastTarget=True)
    text = lib.Node("LogText")
    text.components.append(lib.component("Text", {
        "anchor": [0.5, 1], "offset": [0, -y], "size": [696, LOG_HEIGHT], "color": LOG_TEXT,
        "text": "The latest log line shows here.", "fontSize": 22, "wrap": True}, "logText"))
    return [box, text]


def ad_views_area(lib):
    """A faint area at the bottom where the banner and the MREC view appear."""
    area = lib.Node("AdViewsArea")
    area.components.append(lib.ui("Image", (0.5, 0), (600, AD_VIEWS_HEIGHT), PLACEHOLDER,
                                  offset=(0, AD_VIEWS_HEIGHT / 2)))
    hint = lib.Node("AdViewsHint")
    hint.components.append(lib.ui("Text", (0.5, 0), (600, 40), lib.QUIET_TEXT_COLOR,
                                  offset=(0, AD_VIEWS_HEIGHT / 2), text="Banner and MREC show here",
                                  fontSize=26))
    return [area, hint]


def scene(lib):
    """The scene document; `lib` is make_assets, for Node, component and the UI helpers."""
    panel = lib.Node("AdsTest")
    panel.components = [
        lib.component("TestingAds", {"debugText": lib.ref("logText")}, "testingAds"),
        lib.component("FindAdsPluginFolder"),
        lib.component("ResourcesTextureOptimization"),
        # BACK loads the menu through this; disabled, so that its own timer never starts.
        {"type": "LoadSceneManager", "id": "backToMenu", "enabled": False,
         "fields": {"delay": 0, "sceneName": "MainMenu"}},
    ]
    title = [
        button(lib, "BackButton", -278, TITLE_Y, (140, 60), TOOL_COLOR, "BACK", "LoadScene",
               target="backToMenu", font=26),
        top(lib, "Title", "Text", 0, TITLE_Y, (400, 64), lib.TITLE_COLOR, text="AD TEST PANEL",
            fontSize=38),
        button(lib, "ShowRateUs", 278, TITLE_Y, (140, 60), TOOL_COLOR, "RATE US", "ShowRateUs",
               font=24),
    ]
    canvas = lib.Node("Canvas").add(*ad_views_area(lib), *title, *panel_rows(lib),
                                    *log_view(lib))

    # The sample listener outlives the scene once created (it keeps its own object).
    sample = lib.Node("PluginCallbacksTest")
    sample.components.append(lib.component("PluginCallbacksTest", {
        "dummyRemoteKey": "interstitialLevelGap", "dummyDefaultRemoteValue": 0}))

    objects = [lib.plain_camera(BACKGROUND), panel, canvas, sample]
    return {"kind": "scene", "objects": [o.to_json() for o in objects]}
