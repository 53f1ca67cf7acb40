/*
 * Prints a line for each session milestone that the two reporters announce. The constructor binds
 * OnEvent to a listener and subscribes it, and the destructor unsubscribes it, so no notice can
 * reach an object that is gone.
 */
#include "app/SessionLines.h"

#include <cstdio>
#include <utility>

#include "engine/Clock.h"

namespace app {

SessionLines::SessionLines(const engine::ClockSource& clock, LineSink print)
    : clock_(clock),
      print_(std::move(print)),
      listener_(analytics::NamedEvents::Listener::Bind<&SessionLines::OnEvent>(this)) {
    analytics::NamedEvents::Subscribe(listener_);
}

SessionLines::~SessionLines() {
    analytics::NamedEvents::Unsubscribe(listener_);
}

void SessionLines::OnEvent(analytics::NamedEventSource source, const std::string& name) {
    const char* reporter = nullptr;
    switch (source) {
        case analytics::NamedEventSource::SessionMinutes:
            reporter = "per-minute count";
            break;
        case analytics::NamedEventSource::SessionTime:
            reporter = "time since start-up";
            break;
        // Events from this source print nothing. The other two cases set reporter, which must not
        // be null when the line is joined below.
        case analytics::NamedEventSource::EventFacade:
            return;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", clock_.RealSeconds());
    print_("session: " + name + " (" + reporter + ") at " + seconds + " s");
}

}  // namespace app
