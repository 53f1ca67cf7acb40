/*
 * Each thread has its own chain of deferrals, linked through outer_, with innermost as its head.
 */
#include "engine/LogDeferral.h"

#include "engine/Log.h"

namespace engine {
namespace {

thread_local LogDeferral* innermost = nullptr;

}  // namespace

LogDeferral::LogDeferral() : outer_(innermost) {
    innermost = this;
}

// Deferrals must end in reverse order on the thread that made them; lines not taken by then are
// dropped.
LogDeferral::~LogDeferral() {
    innermost = outer_;
}

std::vector<LogDeferral::Line> LogDeferral::Take() {
    std::vector<Line> lines;
    lines.swap(lines_);
    return lines;
}

// Goes through Log::Write, so a deferral still active on this thread collects the lines again.
void LogDeferral::Replay(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        Log::Write(line.type, line.text, line.stackTrace);
    }
}

bool LogDeferral::Collect(LogType type, std::string_view text, std::string_view stackTrace) {
    if (!innermost) {
        return false;
    }
    innermost->lines_.push_back(Line{type, std::string(text), std::string(stackTrace)});
    return true;
}

}  // namespace engine
