#pragma once

#include <glm/glm.hpp>

#include "engine/FrameListener.h"
#include "engine/Ref.h"
#include "platform/UiDraw.h"

namespace platform {
class PointerInput;
}

namespace builtins {

class Button;
class UiElement;

/// Routes the primary pointer to the UI: a press on a button arms it, and the release clicks it
/// (Button::Click) when the pointer is still over it. Only the shown elements that take the
/// pointer (UiElement::raycastTarget: buttons, a dialog's dim layer or panel) count, and the
/// top-most one under the pointer gets the press: a button under a dialog's dim layer takes no
/// click. A press that begins over such an element is the UI's (PressBeganOverUi), and the game
/// leaves it, its drag and its release alone. Register it as a frame listener after the
/// pointer's source, so it sees the state sampled for this frame, and before the components'
/// frame step reads the query. Main thread only.
class UiEventSystem final : public engine::FrameListener {
  public:
    /// `pointer` outlives this.
    explicit UiEventSystem(const platform::PointerInput& pointer) : pointer_(pointer) {}

    void EarlyFrame(engine::Engine& engine) override;

    /// The button pressed and not yet released, or none.
    engine::Ref<Button> pressedButton() const { return pressed_; }

    /// True from the frame of a press that began over a shown element that takes the pointer
    /// up to and including the frame of its release, whatever the pointer crosses on the way
    /// and whether or not the element is still there; false for a press that began over the
    /// game, and while the pointer is up.
    bool PressBeganOverUi() const { return pressOverUi_; }

    /// The top-most shown, interactable button under a screen point (pixels, bottom-left
    /// origin) with the UI laid out on `canvas` (UiCanvasOf), or none; none as well where another
    /// element that takes the pointer lies over the button there.
    static engine::Ref<Button> ButtonAt(engine::Engine& engine, const glm::vec2& point,
                                        const platform::UiCanvas& canvas);
    /// The top-most shown element that takes the pointer under a screen point, or none. The
    /// pointer holds until the engine releases destroyed objects at the end of the frame.
    static UiElement* PointerTargetAt(engine::Engine& engine, const glm::vec2& point,
                                      const platform::UiCanvas& canvas);

  private:
    const platform::PointerInput& pointer_;
    engine::Ref<Button> pressed_;
    bool pressOverUi_ = false;
};

}  // namespace builtins
