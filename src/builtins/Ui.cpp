/*
 * Registers the fields of the UI elements and does their geometry. ScreenRect turns anchor, offset
 * and size into pixels, and Contains tests a point against that same rectangle, so hits match the
 * layout.
 */
#include "builtins/Ui.h"

#include <algorithm>
#include <cmath>

#include "engine/Describe.h"
#include "platform/UiDraw.h"

namespace builtins {

void UiElement::Describe(engine::TypeRegistry::Builder<UiElement>& t) {
    t.Field("anchor", &UiElement::anchor)
        .Field("offset", &UiElement::offset)
        .Field("size", &UiElement::size)
        .Field("color", &UiElement::color)
        .Field("raycastTarget", &UiElement::raycastTarget);
}

float UiElement::CanvasScale(const glm::vec2& screen) {
    return platform::UiCanvasScale(screen);
}

// The anchor is a fraction of the canvas area, while offset and size are scaled. On a 360x640
// canvas at origin 0 the scale is 0.5: anchor (0.5, 0.5) with offset (0, 100) puts the centre at
// (180, 370), and size 200x60 gives half sizes (50, 15). A negative size counts as positive.
UiElement::Rect UiElement::ScreenRect(const platform::UiCanvas& canvas) const {
    const glm::vec2 area = canvas.size();
    const float scale = CanvasScale(area);
    return {canvas.origin() + anchor * area + offset * scale, 0.5f * glm::abs(size) * scale};
}

bool UiElement::Contains(const glm::vec2& point, const platform::UiCanvas& canvas) const {
    const Rect r = ScreenRect(canvas);
    // Points exactly on the edge count as inside.
    return std::abs(point.x - r.centre.x) <= r.half.x && std::abs(point.y - r.centre.y) <= r.half.y;
}

void Text::Describe(engine::TypeRegistry::Builder<Text>& t) {
    t.BaseType<UiElement>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("wrap", &Text::wrap);
}

void Image::Describe(engine::TypeRegistry::Builder<Image>& t) {
    t.BaseType<UiElement>().Field("sprite", &Image::sprite);
}

void Button::Describe(engine::TypeRegistry::Builder<Button>& t) {
    t.BaseType<UiElement>()
        .Field("interactable", &Button::interactable)
        .Field("label", &Button::label)
        .Field("fontSize", &Button::fontSize)
        .Field("onClick", &Button::onClick)
        .Method<&Button::Click>("Click");
}

void Button::Click() {
    if (interactable && isActiveAndEnabled()) {
        onClick.Invoke();
    }
}

}  // namespace builtins
