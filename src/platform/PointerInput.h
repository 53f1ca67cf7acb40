#pragma once

#include <glm/glm.hpp>

namespace platform {

/// The primary pointer: the mouse's first button or the first touch. Sampled once at the start
/// of each frame (FrameListener::EarlyFrame) by its source (SDL, a test script, the bot).
/// Screen positions are in pixels with the origin at the bottom left, y up.
struct PointerState {
    bool pressedThisFrame = false;
    bool held = false;  // also true on the frame of the press
    bool releasedThisFrame = false;
    glm::vec2 position{0.0f};
};

class PointerInput {
  public:
    virtual ~PointerInput() = default;
    /// The primary pointer in the current frame.
    virtual PointerState Primary() const = 0;
};

/// Where a source of raw pointer input (a window's mouse and touch) puts what it reads: the
/// pointer is at `position` and down or up, and the frame that comes next samples it.
/// Screen positions as in PointerState.
class PointerTarget {
  public:
    virtual ~PointerTarget() = default;
    virtual void MoveTo(const glm::vec2& position) = 0;
    virtual void SetDown(bool down) = 0;
};

}  // namespace platform
