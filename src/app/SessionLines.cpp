#include "app/SessionLines.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "engine/Clock.h"

namespace app {
namespace {

/// The log line of the per-minute reporter: "QZ_" and the event.
constexpr std::string_view kPerMinute = "QZ_Session_";
/// The log line of the time reporter: "QZ_Event " and the event.
constexpr std::string_view kSinceStartUp = "QZ_Event Session_";

}  // namespace

SessionLines::SessionLines(const engine::ClockSource& clock, LineSink print)
    : clock_(clock),
      print_(std::move(print)),
      listener_(engine::Log::Listener::Bind<&SessionLines::OnLog>(this)) {
    engine::Log::MessageReceived().Subscribe(listener_);
}

SessionLines::~SessionLines() {
    engine::Log::MessageReceived().Unsubscribe(listener_);
}

void SessionLines::OnLog(const std::string& text, const std::string& /*stackTrace*/,
                         engine::LogType /*type*/) {
    std::string event;
    const char* source = nullptr;
    if (text.rfind(kPerMinute, 0) == 0) {
        event = text.substr(3);
        source = "per-minute count";
    } else if (text.rfind(kSinceStartUp, 0) == 0) {
        event = text.substr(9);
        source = "time since start-up";
    } else {
        return;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", clock_.RealSeconds());
    print_("session: " + event + " (" + source + ") at " + seconds + " s");
}

}  // namespace app
