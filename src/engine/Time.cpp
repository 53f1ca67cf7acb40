/*
 * Turns successive clock readings into real and scaled frame steps, and sums the scaled ones into
 * game time.
 */
#include "engine/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

Time::Time(const ClockSource& clock) : clock_(clock) {
    lastRealtime_ = clock_.RealSeconds();
    frameRealtime_ = lastRealtime_;
}

void Time::SetTimeScale(float scale) {
    timeScale_ = (std::isfinite(scale) && scale > 0.0f) ? scale : 0.0f;
}

void Time::BeginFrame() {
    const double now = clock_.RealSeconds();
    const double realStep = std::max(0.0, now - lastRealtime_);
    lastRealtime_ = now;
    frameRealtime_ = now;
    unscaledDeltaTime_ = static_cast<float>(realStep);
    // The cap applies before the scale: a 2 s stall at scale 2 advances game time by 2/3 s.
    deltaTime_ = std::min(unscaledDeltaTime_, kMaximumDeltaTime) * timeScale_;
    time_ += deltaTime_;
    ++frameCount_;
}

}  // namespace engine
