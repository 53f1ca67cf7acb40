#pragma once

namespace engine {
class VirtualClock;
}

namespace app {

class Game;

/// Who plays the frames of a run without a window: told before each frame (to set the pointer)
/// and after it (to look at what the frame did).
class FramePlayer {
  public:
    virtual ~FramePlayer() = default;
    virtual void BeforeFrame() = 0;
    virtual void AfterFrame() = 0;
};

/// The length of a frame of a run without a window: 60 frames a game second.
inline constexpr double kFrameSeconds = 1.0 / 60.0;

/// How one frame is stepped.
struct FrameStep {
    /// The virtual clock's step, seconds (kFrameSeconds but where a player takes longer ones).
    double seconds = kFrameSeconds;
    /// False: the physics is not stepped at all (a player that does not touch the world);
    /// true: it is, but for a decided level (HoldDecidedLevelPhysics).
    bool physics = true;
};

/// One frame of a run that draws nothing: the player's look before the frame, the clock's step,
/// the engine's tick, the physics hold for the next frame, and the player's look after it.
/// `player` may be null (nobody touches the game: the app is in the background).
void StepFrame(Game& game, engine::VirtualClock& clock, FramePlayer* player,
               const FrameStep& step = {});

}  // namespace app
