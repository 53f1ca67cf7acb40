#include "app/BackgroundSchedule.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace app {
namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

}  // namespace

BackgroundSchedule::BackgroundSchedule(std::vector<BackgroundStay> stays) {
    std::sort(stays.begin(), stays.end(),
              [](const BackgroundStay& a, const BackgroundStay& b) { return a.at < b.at; });
    for (const BackgroundStay& stay : stays) {
        const double end = stay.at + stay.duration;
        if (!spans_.empty() && stay.at <= spans_.back().to) {
            spans_.back().to = std::max(spans_.back().to, end);
        } else {
            spans_.push_back({stay.at, end});
        }
    }
}

int BackgroundSchedule::Apply(engine::Engine& engine, double time) {
    // A clock that adds up frames of 1/60 s falls a hair short of whole seconds.
    constexpr double kSlack = 1e-9;
    const double gameSeconds = time + kSlack;
    int told = 0;
    while (next_ < spans_.size()) {
        const Span& span = spans_[next_];
        if (!paused_ && gameSeconds >= span.from) {
            paused_ = true;
            engine::Log::Info("The app goes to the background at " + Seconds(time));
            engine.SetApplicationPaused(true);
            ++told;
        } else if (paused_ && gameSeconds >= span.to) {
            paused_ = false;
            ++next_;
            engine::Log::Info("The app comes back at " + Seconds(time));
            engine.SetApplicationPaused(false);
            ++told;
        } else {
            break;
        }
    }
    return told;
}

}  // namespace app
