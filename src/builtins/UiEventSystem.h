#pragma once

#include <glm/glm.hpp>

#include "engine/FrameListener.h"
#include "engine/Ref.h"

namespace platform {
class PointerInput;
}

namespace builtins {

class Button;

/// Routes the primary pointer to the UI's buttons: a press on a button arms it, and the release
/// clicks it (Button::Click) when the pointer is still over it. The pointer goes on to the game
/// as well; the UI filters nothing. Register it as a frame listener after the pointer's source,
/// so it sees the state sampled for this frame. Main thread only.
class UiEventSystem final : public engine::FrameListener {
  public:
    /// `pointer` outlives this.
    explicit UiEventSystem(const platform::PointerInput& pointer) : pointer_(pointer) {}

    void EarlyFrame(engine::Engine& engine) override;

    /// The button pressed and not yet released, or none.
    engine::Ref<Button> pressedButton() const { return pressed_; }

    /// The top-most shown, interactable button under a screen point (pixels, bottom-left
    /// origin) on a screen of `screen` pixels, or none.
    static engine::Ref<Button> ButtonAt(engine::Engine& engine, const glm::vec2& point,
                                        const glm::vec2& screen);

  private:
    const platform::PointerInput& pointer_;
    engine::Ref<Button> pressed_;
};

}  // namespace builtins
