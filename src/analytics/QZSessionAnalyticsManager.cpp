#include "analytics/QZSessionAnalyticsManager.h"

#include <exception>
#include <iterator>

#include "analytics/NamedEvents.h"
#include "analytics/QZAnalysisManager.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "platform/AnalyticsService.h"

namespace analytics {

/// One milestone: the count of seconds at which it is checked, its minutes, its switch, its
/// list and its event name.
struct QZSessionAnalyticsManager::Milestone {
    int seconds;
    int minutes;
    // A pointer to member, since the table is static but each component has its own switch; it is
    // read only when the milestone comes due.
    bool QZSessionAnalyticsManager::*enabled;
    engine::StaticCallbackList<void()>* callbacks;
    const char* eventName;
};

using Self = QZSessionAnalyticsManager;

// Rows must stay in ascending order of seconds and end no later than kLastCount: CountSession
// compares only the next row, so a row out of order would block itself and those after it.
const Self::Milestone Self::kMilestones[14] = {
    {60, 1, &Self::for1minutes, &Self::on1minuteMethod, "Session_1_Minutes"},
    {120, 2, &Self::for2minutes, &Self::on2minuteMethod, "Session_2_Minutes"},
    {180, 3, &Self::for3minutes, &Self::on3minuteMethod, "Session_3_Minutes"},
    {240, 4, &Self::for4minutes, &Self::on4minuteMethod, "Session_4_Minutes"},
    {300, 5, &Self::for5minutes, &Self::on5minuteMethod, "Session_5_Minutes"},
    {600, 10, &Self::for10minutes, &Self::on10minuteMethod, "Session_10_Minutes"},
    {900, 15, &Self::for15inutes, &Self::on15minuteMethod, "Session_15_Minutes"},
    {1200, 20, &Self::for20inutes, &Self::on20minuteMethod, "Session_20_Minutes"},
    {1500, 25, &Self::for25inutes, &Self::on25minuteMethod, "Session_25_Minutes"},
    {1800, 30, &Self::for30inutes, &Self::on30minuteMethod, "Session_30_Minutes"},
    {2100, 35, &Self::for35inutes, &Self::on35minuteMethod, "Session_35_Minutes"},
    {2400, 40, &Self::for40inutes, &Self::on40minuteMethod, "Session_40_Minutes"},
    {2700, 45, &Self::for45inutes, &Self::on45minuteMethod, "Session_45_Minutes"},
    {3000, 50, &Self::for50inutes, &Self::on50minuteMethod, "Session_50_Minutes"},
};

void QZSessionAnalyticsManager::Describe(engine::TypeRegistry::Builder<Self>& t) {
    t.Field("for1minutes", &Self::for1minutes)
        .Field("for2minutes", &Self::for2minutes)
        .Field("for3minutes", &Self::for3minutes)
        .Field("for4minutes", &Self::for4minutes)
        .Field("for5minutes", &Self::for5minutes)
        .Field("for10minutes", &Self::for10minutes)
        .Field("for15inutes", &Self::for15inutes)
        .Field("for20inutes", &Self::for20inutes)
        .Field("for25inutes", &Self::for25inutes)
        .Field("for30inutes", &Self::for30inutes)
        .Field("for35inutes", &Self::for35inutes)
        .Field("for40inutes", &Self::for40inutes)
        .Field("for45inutes", &Self::for45inutes)
        .Field("for50inutes", &Self::for50inutes)
        .Field("currentMinutes", &Self::currentMinutes);
}

void QZSessionAnalyticsManager::ResetStatics() {
    Instance.Reset();
    for (const Milestone& milestone : kMilestones) {
        milestone.callbacks->Clear();
    }
}

// The latest component replaces Instance, but an earlier one keeps counting and fires the same
// static lists.
void QZSessionAnalyticsManager::Awake() {
    Instance = GetRef<Self>();
}

void QZSessionAnalyticsManager::Start() {
    StartSequence(CountSession());
}

engine::Task QZSessionAnalyticsManager::CountSession() {
    // Every wait ends on a deadline counted from the start, not from the frame the last wait
    // ended in: frames seldom end exactly on a second, and a second counted from each late
    // frame would put the 50-minute milestone half a minute late at 60 frames a second.
    const double started = engine().time().frameRealtime();
    co_await engine::WaitUntilRealtime{started + 0.5};
    currentMinutes = 0;
    // Logs the analytics manager's error line when it is missing.
    if (!QZAnalysisManager::instance()) {
        co_return;
    }
    // The check for count i comes after i + 1 one-second waits: the 1-minute milestone 61.5 s
    // after the start (in the first frame at or after it), the 50-minute one 3001.5 s after.
    const Milestone* next = kMilestones;
    const Milestone* const end = kMilestones + std::size(kMilestones);
    for (int i = 0; i <= kLastCount; ++i) {
        co_await engine::WaitUntilRealtime{started + 0.5 + (i + 1)};
        if (next == end || i != next->seconds) {
            continue;
        }
        const Milestone& milestone = *next++;
        if (!(this->*milestone.enabled)) {
            continue;
        }
        SendAnalytics(milestone.eventName);
        currentMinutes = milestone.minutes;
        milestone.callbacks->Fire();
    }
}

void QZSessionAnalyticsManager::SendAnalytics(const std::string& eventName) {
    const engine::Ref<QZAnalysisManager> manager = QZAnalysisManager::instance();
    if (!manager || !manager->sendAnalytics) {
        return;
    }
    try {
        engine::Log::Info("QZ_" + eventName);
        NamedEvents::Fire(NamedEventSource::SessionMinutes, eventName);
        engine().services().Require<platform::AnalyticsService>().LogEvent(eventName);
    } catch (...) {
        engine::Log::Error(engine::DescribeException(std::current_exception()));
    }
}

}  // namespace analytics
