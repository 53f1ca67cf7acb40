#pragma once

#include <functional>
#include <string>

#include "engine/Log.h"

namespace engine {
class ClockSource;
}  // namespace engine

namespace app {

/// The headless runner's line per session milestone, as it comes:
///
///   session: Session_1_Minutes (per-minute count) at 62.42 s
///   session: Session_5_Minute (time since start-up) at 120.83 s
///
/// It reads the two reporters' own log lines ("QZ_Session_..." and "QZ_Event Session_...") and
/// stamps them with the real seconds of `clock`. It subscribes to the log while it lives.
class SessionLines {
  public:
    using LineSink = std::function<void(const std::string&)>;

    /// `clock` and `print` outlive this object.
    SessionLines(const engine::ClockSource& clock, LineSink print);
    ~SessionLines();
    SessionLines(const SessionLines&) = delete;
    SessionLines& operator=(const SessionLines&) = delete;

  private:
    void OnLog(const std::string& text, const std::string& stackTrace, engine::LogType type);

    const engine::ClockSource& clock_;
    LineSink print_;
    engine::Log::Listener listener_;
};

}  // namespace app
