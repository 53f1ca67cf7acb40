/*
 * Sorts and merges the spans once, then walks them with one cursor. Next moves only forward, so
 * the times given to it must not go back.
 */
#include "app/GameTimeSpans.h"

#include <algorithm>
#include <cstdio>

namespace app {

GameTimeSpans::GameTimeSpans(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.from < b.from; });
    // Sorted by start, a span can only join the last one kept: 10-15, 12-20 and 20-25 become
    // 10-25.
    for (const Span& span : spans) {
        if (!spans_.empty() && span.from <= spans_.back().to) {
            spans_.back().to = std::max(spans_.back().to, span.to);
        } else {
            spans_.push_back(span);
        }
    }
}

GameTimeSpans::Change GameTimeSpans::Next(double gameSeconds) {
    // A clock that adds up frames of 1/60 s falls a hair short of whole seconds.
    constexpr double kSlack = 1e-9;
    const double time = gameSeconds + kSlack;
    if (next_ >= spans_.size()) {
        return Change::None;
    }
    const Span& span = spans_[next_];
    // One change per call: when a step jumps over a whole span, this call answers Begins and the
    // next one Ends.
    if (!inside_ && time >= span.from) {
        inside_ = true;
        return Change::Begins;
    }
    if (inside_ && time >= span.to) {
        inside_ = false;
        // Moves on only at the end, so that current() names the span during the whole stay.
        ++next_;
        return Change::Ends;
    }
    return Change::None;
}

std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

}  // namespace app
