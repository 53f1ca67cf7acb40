/*
 * Tells the type registry which fields and methods the UI elements have, and holds their two
 * pieces of behaviour: the hit test and the click, which is dropped while the button cannot be
 * used.
 */
#include "platform/Ui.h"

#include <cmath>

#include "engine/Describe.h"

namespace platform {

void UiElement::Describe(engine::TypeRegistry::Builder<UiElement>& t) {
    t.Field("anchor", &UiElement::anchor)
        .Field("offset", &UiElement::offset)
        .Field("size", &UiElement::size)
        .Field("color", &UiElement::color);
}

// The anchor is a fraction of the screen: (0.5, 0) with offset (0, 50) on an 800 by 600 screen
// puts the centre at (400, 50). Points on the edge count as inside.
bool UiElement::Contains(const glm::vec2& point, const glm::vec2& screen) const {
    const glm::vec2 centre = anchor * screen + offset;
    return std::abs(point.x - centre.x) <= size.x * 0.5f &&
           std::abs(point.y - centre.y) <= size.y * 0.5f;
}

void Text::Describe(engine::TypeRegistry::Builder<Text>& t) {
    t.BaseType<UiElement>().Field("text", &Text::text).Field("fontSize", &Text::fontSize);
}

void Image::Describe(engine::TypeRegistry::Builder<Image>& t) {
    t.BaseType<UiElement>().Field("sprite", &Image::sprite);
}

void Button::Describe(engine::TypeRegistry::Builder<Button>& t) {
    t.BaseType<UiElement>()
        .Field("interactable", &Button::interactable)
        .Field("label", &Button::label)
        .Field("onClick", &Button::onClick)
        .Method<&Button::Click>("Click");
}

void Button::Click() {
    if (interactable && isActiveAndEnabled()) {
        onClick.Invoke();
    }
}

}  // namespace platform
