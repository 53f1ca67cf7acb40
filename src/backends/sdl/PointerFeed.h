#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

namespace platform {
class PointerTarget;
}

namespace platform::sdl {

/// Turns the window's mouse and touch events into the primary pointer of the game (a
/// PointerTarget: the one the bot and the tests drive). The left mouse button and the first finger
/// down are the primary pointer; whichever comes first holds it until it lifts, and other
/// fingers are ignored. Window points have their origin at the top left in window units; the
/// pointer gets drawable pixels from the bottom left. A press and a release that arrive within
/// one frame still give the game a frame of press: the release waits for the next frame.
/// Main thread only.
class PointerFeed {
  public:
    /// `pointer` outlives this.
    explicit PointerFeed(PointerTarget& pointer) : pointer_(pointer) {}

    /// The window's size in window units and its drawable size in pixels (they differ on
    /// high-density screens).
    void SetSizes(const glm::vec2& window, const glm::vec2& drawable);

    void MouseButton(bool down, const glm::vec2& windowPoint);
    void MouseMove(const glm::vec2& windowPoint);
    /// Finger events carry positions normalised to the window, 0..1 from the top left.
    void FingerDown(std::int64_t finger, const glm::vec2& normalized);
    void FingerMove(std::int64_t finger, const glm::vec2& normalized);
    void FingerUp(std::int64_t finger, const glm::vec2& normalized);

    /// Lifts a press held now where the pointer last was, as if it had ended there (something
    /// came over the game); the lift of the button or finger later does nothing more.
    void Cancel();

    /// Call after each frame has sampled the pointer: delivers a release held back.
    void FrameDone();

    /// A window point as a screen point: drawable pixels, origin at the bottom left, at the
    /// centre of the pixel.
    glm::vec2 ToScreen(const glm::vec2& windowPoint) const;

  private:
    enum class Owner { None, Mouse, Finger };
    void Press(Owner owner, const glm::vec2& windowPoint);
    void Move(const glm::vec2& windowPoint);
    void Lift(const glm::vec2& windowPoint);

    PointerTarget& pointer_;
    glm::vec2 window_{1.0f};
    glm::vec2 drawable_{1.0f};
    Owner owner_ = Owner::None;
    std::int64_t finger_ = 0;
    bool pressSampled_ = true;
    bool releasePending_ = false;
    glm::vec2 releasePoint_{0.0f};
    glm::vec2 lastWindowPoint_{0.0f};
};

}  // namespace platform::sdl
