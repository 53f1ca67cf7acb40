#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/CallbackList.h"
#include "engine/Component.h"
#include "engine/TypeRegistry.h"
#include "platform/UiDraw.h"

// UI elements, drawn over the 3D view by the render backend. A panel is an object whose active
// flag shows or hides everything under it. Positions and sizes are in pixels of a 720x1280
// reference screen, placed from an anchor point of the screen (0..1 on each axis, from the
// bottom left); on another screen they scale with it (by the smaller of the two ratios), so a
// layout keeps its proportions in any window. While an ad view takes a band at the screen's top
// or bottom, "the screen" is the area between the bands (platform::UiCanvas).

namespace builtins {

/// Where a UI element sits: its centre at `anchor` of the screen plus `offset` reference
/// pixels, `size` reference pixels large.
class UiElement : public engine::Component {
  public:
    static constexpr glm::vec2 kReferenceScreen = platform::kUiReferenceScreen;

    glm::vec2 anchor{0.5f, 0.5f};
    glm::vec2 offset{0.0f};
    glm::vec2 size{200.0f, 60.0f};
    glm::vec4 color{1.0f};
    /// Whether the element takes the pointer while it shows: a press that begins over it is the
    /// UI's, and the game behind does not see it (UiEventSystem::PressBeganOverUi). On for
    /// buttons; off for texts and images unless the asset sets it (a dialog's dim layer and
    /// panel set it, a decorative picture does not).
    bool raycastTarget = false;

    static void Describe(engine::TypeRegistry::Builder<UiElement>& t);

    /// Screen pixels per reference pixel on a screen of `screen` pixels.
    static float CanvasScale(const glm::vec2& screen);
    /// The element's rectangle on `canvas` (a screen size is the whole screen): centre and
    /// half size, pixels from the screen's bottom left.
    struct Rect {
        glm::vec2 centre{0.0f};
        glm::vec2 half{0.0f};
    };
    Rect ScreenRect(const platform::UiCanvas& canvas) const;
    /// True when the screen point lies inside the element on `canvas`.
    bool Contains(const glm::vec2& point, const platform::UiCanvas& canvas) const;
};

class Text : public UiElement {
  public:
    std::string text;
    float fontSize = 36.0f;
    /// False: each line of the text is centred in the element. True (a log view): the text
    /// starts at the element's top left, breaks into lines at its width and is cut off at its
    /// bottom edge.
    bool wrap = false;

    static void Describe(engine::TypeRegistry::Builder<Text>& t);
};

class Image : public UiElement {
  public:
    /// Name of a generated texture; empty draws a plain rectangle in `color`.
    std::string sprite;

    static void Describe(engine::TypeRegistry::Builder<Image>& t);
};

class Button : public UiElement {
  public:
    Button() { raycastTarget = true; }

    bool interactable = true;
    std::string label;
    /// The label's largest size in reference pixels; a low button draws it smaller, to fit.
    float fontSize = 40.0f;
    engine::CallbackList<void()> onClick;

    static void Describe(engine::TypeRegistry::Builder<Button>& t);
    /// A click: runs the listeners when the button is interactable, active and enabled.
    void Click();
};

}  // namespace builtins
