#pragma once

#include <cstdint>

#include "engine/Clock.h"

namespace engine {

/// Frame time, sampled from the clock source once at the start of every frame.
class Time {
  public:
    explicit Time(const ClockSource& clock);

    /// The global time scale; 0 stops game time (scaled waits, delayed calls, physics).
    float timeScale() const { return timeScale_; }
    /// Negative or non-finite values are clamped to 0.
    void SetTimeScale(float scale);

    /// Scaled duration of the current frame, seconds.
    float deltaTime() const { return deltaTime_; }
    /// Real duration of the current frame, seconds.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// Scaled game seconds since start-up.
    double time() const { return time_; }
    /// Real seconds since start-up, read afresh from the clock.
    double realtimeSinceStartup() const { return clock_.RealSeconds(); }
    /// Real seconds at the start of the current frame.
    double frameRealtime() const { return frameRealtime_; }
    /// Frames begun so far; the first frame is 1.
    std::int64_t frameCount() const { return frameCount_; }
    DateTime Now() const { return clock_.LocalNow(); }

    /// Longest frame step that game time takes, seconds; a long stall does not jump the world.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    /// Called by the engine at the start of each frame.
    void BeginFrame();

  private:
    const ClockSource& clock_;
    float timeScale_ = 1.0f;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double frameRealtime_ = 0.0;
    double lastRealtime_ = 0.0;
    std::int64_t frameCount_ = 0;
};

}  // namespace engine
