/*
 * Turns stays into spans of start and end time and passes each change that GameTimeSpans reports
 * on to the engine as a pause or a resume.
 */
#include "app/BackgroundSchedule.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace app {
namespace {

std::vector<GameTimeSpans::Span> SpansOf(const std::vector<BackgroundStay>& stays) {
    std::vector<GameTimeSpans::Span> spans;
    spans.reserve(stays.size());
    for (const BackgroundStay& stay : stays) {
        // A stay at 5 lasting 2 becomes the span 5 to 7.
        spans.push_back({stay.at, stay.at + stay.duration});
    }
    return spans;
}

}  // namespace

BackgroundSchedule::BackgroundSchedule(const std::vector<BackgroundStay>& stays)
    : spans_(SpansOf(stays)) {}

int BackgroundSchedule::Apply(engine::Engine& engine, double time) {
    int told = 0;
    // One step of time can pass several edges, so it asks until none is left.
    for (auto change = spans_.Next(time); change != GameTimeSpans::Change::None;
         change = spans_.Next(time), ++told) {
        const bool paused = change == GameTimeSpans::Change::Begins;
        engine::Log::Info(
            (paused ? "The app goes to the background at " : "The app comes back at ") +
            FormatSeconds(time));
        engine.SetApplicationPaused(paused);
    }
    return told;
}

}  // namespace app
