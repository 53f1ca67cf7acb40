#pragma once

#include <glm/glm.hpp>

#include "engine/FrameListener.h"
#include "platform/PointerInput.h"

namespace builtins {

/// A primary pointer driven by code: tests, the headless bot and the desktop frontend tell it
/// where the pointer is and whether it is down; at the start of each frame it turns that into
/// the frame's state (pressed or released this frame). Register it as a frame listener.
class ScriptedPointer final : public platform::PointerInput,
                              public platform::PointerTarget,
                              public engine::FrameListener {
  public:
    void SetDown(bool down) override { wantDown_ = down; }
    void MoveTo(const glm::vec2& position) override { wantPosition_ = position; }
    void Press(const glm::vec2& position) {
        MoveTo(position);
        SetDown(true);
    }
    void Release() { SetDown(false); }

    platform::PointerState Primary() const override { return state_; }
    void EarlyFrame(engine::Engine&) override { Latch(); }

    /// Takes the requested state as this frame's (also usable without an engine).
    void Latch() {
        state_.pressedThisFrame = wantDown_ && !state_.held;
        state_.releasedThisFrame = !wantDown_ && state_.held;
        state_.held = wantDown_;
        state_.position = wantPosition_;
    }

  private:
    bool wantDown_ = false;
    glm::vec2 wantPosition_{0.0f};
    platform::PointerState state_;
};

}  // namespace builtins
