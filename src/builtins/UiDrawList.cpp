/*
 * Turns the shown UI elements into draw items, keeping their order so that later items cover
 * earlier ones. Each element's rectangle is flipped to a top-left origin, then its concrete type
 * decides the rest, with reference-pixel sizes multiplied by the canvas scale.
 */
#include "builtins/UiDrawList.h"

#include <algorithm>

#include "builtins/Ui.h"
#include "builtins/UiCanvas.h"
#include "builtins/UiEventSystem.h"
#include "engine/Engine.h"

namespace builtins {
namespace {

/// Reference pixels between a wrapped text and the edges of its element.
constexpr float kWrappedTextPadding = 10.0f;
/// Corner radii and the button's edge, in reference pixels.
constexpr float kImageCorner = 16.0f;
constexpr float kButtonCorner = 14.0f;
constexpr float kButtonOutline = 2.0f;

}  // namespace

std::vector<platform::UiItem> CollectUi(engine::Engine& engine, const platform::UiCanvas& canvas) {
    using Kind = platform::UiItem::Kind;
    // Stays empty without an event system, and then no button is drawn pressed.
    engine::Ref<Button> pressed;
    if (const auto* events = engine.services().Get<UiEventSystem>()) {
        pressed = events->pressedButton();
    }
    const float scale = UiElement::CanvasScale(canvas.size());
    const glm::vec2 screen = canvas.screen;
    std::vector<platform::UiItem> items;
    for (UiElement* element : UiElementsInDrawOrder(engine)) {
        // Elements are placed from the bottom left; the items are from the top left.
        const UiElement::Rect rect = element->ScreenRect(canvas);
        platform::UiItem item;
        // Flipping swaps the edges: the upper edge gives the box's min. On a screen 1280 high, a
        // centre at 200 with half height 30 gives 1050 to 1110. The full screen height is used,
        // not the canvas area's, because the rectangles are measured from the screen's bottom.
        item.box.min = {rect.centre.x - rect.half.x, screen.y - (rect.centre.y + rect.half.y)};
        item.box.max = {rect.centre.x + rect.half.x, screen.y - (rect.centre.y - rect.half.y)};
        item.color = element->color;
        if (auto* text = dynamic_cast<Text*>(element)) {
            item.kind = Kind::Text;
            item.text = text->text;
            item.textPixels = text->fontSize * scale;
            item.wrap = text->wrap;
            item.shadow = !text->wrap;
            item.padding = text->wrap ? kWrappedTextPadding * scale : 0.0f;
        } else if (auto* image = dynamic_cast<Image*>(element)) {
            item.kind = image->sprite.empty() ? Kind::Box : Kind::Picture;
            item.picture = image->sprite;
            item.corner = image->sprite.empty() ? kImageCorner * scale : 0.0f;
        } else if (auto* button = dynamic_cast<Button*>(element)) {
            item.kind = Kind::Button;
            item.text = button->label;
            // The label is at most 0.55 of the button's height: at scale 1 a button 60 high limits
            // a font size of 40 to 33, while one 100 high keeps 40.
            item.textPixels = std::min(rect.half.y * 1.1f, button->fontSize * scale);
            item.corner = kButtonCorner * scale;
            item.outline = kButtonOutline * scale;
            item.pressed = pressed == button;
            item.enabled = button->interactable;
        } else {
            // An element of no drawable kind yields no item.
            continue;
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace builtins
