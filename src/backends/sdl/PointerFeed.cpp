#include "backends/sdl/PointerFeed.h"

#include <algorithm>

#include "platform/PointerInput.h"

namespace platform::sdl {

void PointerFeed::SetSizes(const glm::vec2& window, const glm::vec2& drawable) {
    window_ = glm::max(window, glm::vec2(1.0f));
    drawable_ = glm::max(drawable, glm::vec2(1.0f));
}

glm::vec2 PointerFeed::ToScreen(const glm::vec2& windowPoint) const {
    const glm::vec2 pixel = windowPoint * (drawable_ / window_);
    const glm::vec2 clamped = glm::clamp(pixel, glm::vec2(0.0f), drawable_ - glm::vec2(1.0f));
    // Window rows go down from the top; screen rows go up from the bottom.
    return {clamped.x + 0.5f, drawable_.y - clamped.y - 0.5f};
}

void PointerFeed::Press(Owner owner, const glm::vec2& windowPoint) {
    if (owner_ != Owner::None) {
        return;
    }
    owner_ = owner;
    lastWindowPoint_ = windowPoint;
    releasePending_ = false;
    pressSampled_ = false;
    pointer_.MoveTo(ToScreen(windowPoint));
    pointer_.SetDown(true);
}

void PointerFeed::Move(const glm::vec2& windowPoint) {
    lastWindowPoint_ = windowPoint;
    pointer_.MoveTo(ToScreen(windowPoint));
}

void PointerFeed::Lift(const glm::vec2& windowPoint) {
    owner_ = Owner::None;
    if (pressSampled_) {
        pointer_.MoveTo(ToScreen(windowPoint));
        pointer_.SetDown(false);
    } else {
        // The frame has not seen the press yet: it sees it where it happened, and the release
        // at the next frame.
        releasePending_ = true;
        releasePoint_ = ToScreen(windowPoint);
    }
}

void PointerFeed::MouseButton(bool down, const glm::vec2& windowPoint) {
    if (down) {
        Press(Owner::Mouse, windowPoint);
    } else if (owner_ == Owner::Mouse) {
        Lift(windowPoint);
    }
}

void PointerFeed::MouseMove(const glm::vec2& windowPoint) {
    // The mouse moves the pointer while it holds it, and hovers it while nobody does.
    if (owner_ != Owner::Finger && !releasePending_) {
        Move(windowPoint);
    }
}

void PointerFeed::FingerDown(std::int64_t finger, const glm::vec2& normalized) {
    if (owner_ == Owner::None) {
        finger_ = finger;
        Press(Owner::Finger, normalized * window_);
    }
}

void PointerFeed::FingerMove(std::int64_t finger, const glm::vec2& normalized) {
    if (owner_ == Owner::Finger && finger == finger_) {
        Move(normalized * window_);
    }
}

void PointerFeed::FingerUp(std::int64_t finger, const glm::vec2& normalized) {
    if (owner_ == Owner::Finger && finger == finger_) {
        Lift(normalized * window_);
    }
}

void PointerFeed::Cancel() {
    if (owner_ != Owner::None) {
        Lift(lastWindowPoint_);
    }
}

void PointerFeed::FrameDone() {
    pressSampled_ = true;
    if (releasePending_) {
        releasePending_ = false;
        pointer_.MoveTo(releasePoint_);
        pointer_.SetDown(false);
    }
}

}  // namespace platform::sdl
