#include "analytics/QZSessionTimeManager.h"

#include <cmath>

#include "analytics/NamedEvents.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "platform/AnalyticsService.h"

namespace analytics {

using Self = QZSessionTimeManager;

void Self::SessionThresholdProperity::Describe(
    engine::serial::Schema<SessionThresholdProperity>& s) {
    s.Field("SessionThreshold", &SessionThresholdProperity::SessionThreshold)
        .Field("thresholdsState", &SessionThresholdProperity::thresholdsState)
        .Field("isDone", &SessionThresholdProperity::isDone);
}

void Self::Describe(engine::TypeRegistry::Builder<Self>& t) {
    t.Field("sessionTimeMethod", &Self::sessionTimeMethod)
        .Field("sessionThresholds", &Self::sessionThresholds);
}

std::string Self::EventName(SessionThreshold state) {
    switch (state) {
        case SessionThreshold::Session_5_Minute:
            return "Session_5_Minute";
        case SessionThreshold::Session_10_Minute:
            return "Session_10_Minute";
        case SessionThreshold::Session_15_Minute:
            return "Session_15_Minute";
        case SessionThreshold::Session_20_Minute:
            return "Session_20_Minute";
        case SessionThreshold::Session_25_Minute:
            return "Session_25_Minute";
        case SessionThreshold::Session_30_Minute:
            return "Session_30_Minute";
        case SessionThreshold::Session_35_Minute:
            return "Session_35_Minute";
        case SessionThreshold::Session_40_Minute:
            return "Session_40_Minute";
        case SessionThreshold::Session_45_Minute:
            return "Session_45_Minute";
        case SessionThreshold::Session_50_minute:
            return "Session_50_minute";
    }
    // The 50-minute threshold's state (10) and any other value outside the enumeration. It
    // sends no event: the ten names above are the whole set the dashboards know, and a name
    // made up past them ("Session_55_Minute" would be the next in the pattern) would report
    // 55 minutes of a session 50 minutes long.
    return {};
}

void Self::Awake() {
    setUpThresholds();
    BeginSession();
}

void Self::setUpThresholds() {
    sessionThresholds.push_back({2, SessionThreshold::Session_5_Minute, false});
    int state = 0;
    for (int m = 2; m <= maxSessionThreshold; ++m) {
        if (m % 5 == 0) {
            ++state;
            sessionThresholds.push_back({m, static_cast<SessionThreshold>(state), false});
        }
    }
}

void Self::BeginSession() {
    switch (sessionTimeMethod) {
        case SessionTimeMethods::EveryFrame:
            startSession = true;
            break;
        case SessionTimeMethods::TimedSequence:
            startSession = true;
            StartSequence(AnalyzeSession());
            break;
    }
    // Any other mode value starts nothing.
}

void Self::Update() {
    if (startSession && sessionTimeMethod == SessionTimeMethods::EveryFrame) {
        CalculateSession();
    }
}

engine::Task Self::AnalyzeSession() {
    co_await engine::WaitForSecondsRealtime{1.0};
    if (startSession) {
        // A check whose send throws is logged and leaves its threshold in place, as the engine
        // does for the per-frame tick: the next second's check tries it again. Left to end
        // this sequence, one failed send would stop the timed checks for the rest of the run.
        engine::RunGuarded("QZSessionTimeManager session check", [this] { CalculateSession(); });
        // A fresh sequence for the next second; this one ends here.
        StartSequence(AnalyzeSession());
    }
}

void Self::CalculateSession() {
    // Seconds since start-up are finite and far below the range of a float's whole numbers
    // for any real session.
    sessionTime = static_cast<float>(std::trunc(engine().time().realtimeSinceStartup()));
    sessionMinutes = std::floor(sessionTime / 60.0f);
    sessionSeconds = std::floor(std::fmod(sessionTime, 60.0f));
    if (currentThresholdIndex < 0 ||
        static_cast<std::size_t>(currentThresholdIndex) >= sessionThresholds.size()) {
        startSession = false;
        return;
    }
    SessionThresholdProperity& threshold =
        sessionThresholds[static_cast<std::size_t>(currentThresholdIndex)];
    if (sessionMinutes >= static_cast<float>(threshold.SessionThreshold)) {
        threshold.isDone = true;
        const std::string eventName = EventName(threshold.thresholdsState);
        if (!eventName.empty()) {
            SendAnalytics(eventName);
        }
        ++currentThresholdIndex;
    }
}

void Self::SendAnalytics(const std::string& eventName) {
    engine::Log::Info("QZ_Event " + eventName);
    NamedEvents::Fire(NamedEventSource::SessionTime, eventName);
    engine().services().Require<platform::AnalyticsService>().LogEvent(eventName);
}

}  // namespace analytics
