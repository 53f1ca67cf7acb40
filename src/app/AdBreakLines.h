#pragma once

#include <functional>
#include <string>

#include "engine/Log.h"

namespace engine {
class Services;
}  // namespace engine

namespace app {

/// The headless runner's lines for the level loop's analytics events and ad breaks, as they
/// come:
///
///   event: Level_5_Completed
///   ad break: level 5 asks for an interstitial: refused (paced: fewer than 30 s since the
///   start or the last full-screen ad)
///   ad break: level 10 asks for an interstitial: shown
///
/// It reads the game's own log: the completion event's "QZ_" line, the interstitial's refusal
/// line and the sandbox network's records of the readiness query and of a show with the
/// level-complete placement. A refusal names its reason from the ad switches and the
/// readiness the network answered just before.
/// The level is the one just completed (the saved count plus one: the count advances after the
/// ad break). It subscribes to the log while it lives. Main thread only.
class AdBreakLines {
  public:
    using LineSink = std::function<void(const std::string&)>;

    /// `services` and `print` outlive this object.
    AdBreakLines(const engine::Services& services, LineSink print);
    ~AdBreakLines();
    AdBreakLines(const AdBreakLines&) = delete;
    AdBreakLines& operator=(const AdBreakLines&) = delete;

  private:
    void OnLog(const std::string& text, const std::string& stackTrace, engine::LogType type);
    /// The level whose completion asked for the ad break.
    int CompletedLevel() const;
    /// Why the interstitial was not shown.
    std::string RefusalReason() const;

    const engine::Services& services_;
    LineSink print_;
    engine::Log::Listener listener_;
    /// The network's last answer to the interstitial readiness query.
    bool lastReady_ = false;
};

}  // namespace app
