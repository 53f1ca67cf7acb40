#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Task.h"
#include "engine/TypeRegistry.h"
#include "engine/serialization/JsonFwd.h"

namespace analytics {

/// Reports how long the app process has been running: it walks an ordered list of minute
/// thresholds, built at creation, and sends one event by name (platform::AnalyticsService, no
/// parameters) per threshold reached, at most one per check. The checks come from a one-second
/// real-time sequence or from the per-frame tick, as the scene sets sessionTimeMethod.
///
/// The time is the engine's real time since start-up, so a component created late sends the
/// thresholds already due one per check, and a time scale of 0 changes nothing. It ignores
/// pause and resume, persists nothing, and sends whatever the analytics manager's switch says.
/// Main thread only.
class QZSessionTimeManager : public engine::Component {
  public:
    enum class SessionTimeMethods : int {
        /// A check one second of real time after the last.
        TimedSequence = 0,
        /// A check every frame.
        EveryFrame = 1,
    };

    /// The thresholds' names; each is the event that it sends.
    enum class SessionThreshold : int {
        Session_5_Minute = 0,
        Session_10_Minute = 1,
        Session_15_Minute = 2,
        Session_20_Minute = 3,
        Session_25_Minute = 4,
        Session_30_Minute = 5,
        Session_35_Minute = 6,
        Session_40_Minute = 7,
        Session_45_Minute = 8,
        // NOTE: the lower-case "minute" is the event's name as the dashboards know it.
        Session_50_minute = 9,
    };

    /// One threshold of the list.
    struct SessionThresholdProperity {
        /// Minutes of running time at which the event is due.
        int SessionThreshold = 0;
        /// The state whose name is sent.
        QZSessionTimeManager::SessionThreshold thresholdsState =
            QZSessionTimeManager::SessionThreshold::Session_5_Minute;
        /// Set when the threshold is reached, just before its event goes.
        bool isDone = false;

        static void Describe(engine::serial::Schema<SessionThresholdProperity>& s);
    };

    /// The event name of `state`, or an empty text for a value without a name (the state one
    /// past the last, which the 50-minute threshold carries, sends nothing).
    static std::string EventName(SessionThreshold state);

  private:
    /// Scene setting: the driving mode.
    SessionTimeMethods sessionTimeMethod = SessionTimeMethods::TimedSequence;
    /// True while thresholds remain to be checked.
    bool startSession = false;
    /// Whole seconds of real time since start-up at the last check.
    float sessionTime = 0.0f;
    float sessionMinutes = 0.0f;
    float sessionSeconds = 0.0f;
    /// The last minute considered when the list is built.
    int maxSessionThreshold = 50;

  public:
    /// The thresholds in order: any configured ones, then the generated ones.
    std::vector<SessionThresholdProperity> sessionThresholds;

  private:
    /// The next threshold to check.
    int currentThresholdIndex = 0;

  public:
    static void Describe(engine::TypeRegistry::Builder<QZSessionTimeManager>& t);

  protected:
    /// Builds the thresholds and begins the session.
    void Awake() override;
    /// A check each frame in EveryFrame mode while thresholds remain.
    void Update() override;

  private:
    /// Appends the 2-minute threshold, then one per multiple of five up to maxSessionThreshold.
    void setUpThresholds();
    void BeginSession();
    /// One second of real time, then a check and the next AnalyzeSession while the session runs.
    engine::Task AnalyzeSession();
    /// One check: sends the threshold at currentThresholdIndex when it is due.
    void CalculateSession();
    /// Logs and sends `eventName`. A backend failure is not caught here: the threshold is not
    /// passed, the driver of the check (the engine's tick or AnalyzeSession) logs it, and the
    /// threshold comes again at the next check.
    void SendAnalytics(const std::string& eventName);
};

}  // namespace analytics
