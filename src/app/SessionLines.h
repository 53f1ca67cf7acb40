#pragma once

#include <functional>
#include <string>

#include "analytics/NamedEvents.h"

namespace engine {
class ClockSource;
}  // namespace engine

namespace app {

/// The headless runner's line per session milestone, as it comes:
///
///   session: Session_1_Minutes (per-minute count) at 62.42 s
///   session: Session_5_Minute (time since start-up) at 120.83 s
///
/// Built from the two reporters' notices of the milestone events they send on
/// (analytics::NamedEvents), stamped with the real seconds of `clock`. It subscribes while it
/// lives. Main thread only.
class SessionLines {
  public:
    using LineSink = std::function<void(const std::string&)>;

    /// `clock` and `print` outlive this object.
    SessionLines(const engine::ClockSource& clock, LineSink print);
    ~SessionLines();
    SessionLines(const SessionLines&) = delete;
    SessionLines& operator=(const SessionLines&) = delete;

  private:
    void OnEvent(analytics::NamedEventSource source, const std::string& name);

    const engine::ClockSource& clock_;
    LineSink print_;
    analytics::NamedEvents::Listener listener_;
};

}  // namespace app
