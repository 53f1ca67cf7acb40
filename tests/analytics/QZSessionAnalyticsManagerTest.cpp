/*
 * Runs a session manager under simulated real time and checks when its minute milestones come and
 * what each one causes: an event through the analytics manager, a "QZ_" log line, a call of its
 * callback list and a new currentMinutes. A typical test creates the analytics manager, spawns the
 * session manager from a template with some switches on, subscribes a probe, and runs one frame to
 * start the counting. Measured from that frame, a milestone of s seconds is due at s + 1.5.
 * Events, arrival times and probe hits are then compared by milestone index.
 */
#include "analytics/QZSessionAnalyticsManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/QZAnalysisManager.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "support/FakeResourceLoader.h"
#include "support/SystemFixture.h"

namespace {

using analytics::QZAnalysisManager;
using analytics::QZSessionAnalyticsManager;
using Self = QZSessionAnalyticsManager;

constexpr const char* kMissingManager =
    "QZAnalysisManager instance is null. Make sure the instance is initialized before accessing "
    "it.";

// This table and the three below run in parallel: index k means the same milestone in each, so a
// new milestone needs an entry at the same place in all four. The tests also spell out the count
// of 14.
const std::vector<std::string> kAllEvents = {
    "Session_1_Minutes",  "Session_2_Minutes",  "Session_3_Minutes",  "Session_4_Minutes",
    "Session_5_Minutes",  "Session_10_Minutes", "Session_15_Minutes", "Session_20_Minutes",
    "Session_25_Minutes", "Session_30_Minutes", "Session_35_Minutes", "Session_40_Minutes",
    "Session_45_Minutes", "Session_50_Minutes"};
const int kAllSeconds[] = {60,   120,  180,  240,  300,  600,  900,
                           1200, 1500, 1800, 2100, 2400, 2700, 3000};
// Spawn uses these strings as field keys in the template, so they must match the component's field
// names letter for letter, as they stand.
const char* const kSwitches[] = {"for1minutes", "for2minutes",  "for3minutes", "for4minutes",
                                 "for5minutes", "for10minutes", "for15inutes", "for20inutes",
                                 "for25inutes", "for30inutes",  "for35inutes", "for40inutes",
                                 "for45inutes", "for50inutes"};

// The lists are static members shared by all session managers, so destroying a manager does not
// empty them.
engine::StaticCallbackList<void()>* const kLists[] = {
    &Self::on1minuteMethod,  &Self::on2minuteMethod,  &Self::on3minuteMethod,
    &Self::on4minuteMethod,  &Self::on5minuteMethod,  &Self::on10minuteMethod,
    &Self::on15minuteMethod, &Self::on20minuteMethod, &Self::on25minuteMethod,
    &Self::on30minuteMethod, &Self::on35minuteMethod, &Self::on40minuteMethod,
    &Self::on45minuteMethod, &Self::on50minuteMethod};

/// Counts the firings of every milestone list, in milestone order.
class ListProbe : public engine::Component {
  public:
    // The callbacks take no argument, so the milestone index has to be part of the method itself:
    // each N gives a separate function for a delegate to bind.
    template <int N>
    void Hit() {
        ++hits[N];
    }
    int hits[14] = {};
};

// The fold over the comma operator makes one Subscribe call per index. With the sequence 0 to 13,
// Hit<0> goes on the one-minute list and Hit<13> on the fifty-minute list.
template <int... N>
void SubscribeAll(ListProbe& probe, std::integer_sequence<int, N...>) {
    (kLists[N]->Subscribe(engine::Delegate<void()>::Bind<&ListProbe::Hit<N>>(&probe, probe.Life())),
     ...);
}

/// An analytics backend that fails every event.
class FailingAnalytics final : public platform::AnalyticsService {
  public:
    void SetConsent(const std::vector<platform::ConsentEntry>&) override {}
    // The callback is dropped, so with this backend the start-up check gets no answer; the test
    // depends on Analysis() setting sendAnalytics directly.
    void CheckAndFixDependencies(std::function<void(platform::DependencyStatus)>) override {}
    void SetCrashReportCollectionEnabled(bool) override {}
    void ObtainDefaultAppInstance() override {}
    void LogEvent(const std::string& name) override {
        // Counted before the throw, so attempts includes the sends that fail.
        ++attempts;
        throw std::runtime_error("backend down: " + name);
    }
    void LogEvent(const std::string& name,
                  const std::vector<platform::AnalyticsParameter>&) override {
        LogEvent(name);
    }
    int attempts = 0;
};

class QZSessionAnalyticsManagerTest : public testing_support::SystemFixture {
  protected:
    // Frames of half a second: the one-second waits end exactly on a frame.
    static constexpr double kStep = 0.5;

    /// The analytics manager, sending.
    QZAnalysisManager& Analysis(bool sending = true) {
        QZAnalysisManager& m =
            engine().CreateObject("Persistent").AddComponent<QZAnalysisManager>();
        // Set by hand in place of a completed dependency check. The tests here leave that check
        // unanswered, so the flag stays as given.
        m.sendAnalytics = sending;
        return m;
    }

    /// A session manager configured as a scene would, with `switches` on.
    Self& Spawn(const std::vector<std::string>& switches) {
        std::string fields;
        for (const std::string& name : switches) {
            // The first key goes without a comma, so for1minutes and for2minutes become
            // "for1minutes": true, "for2minutes": true. An empty list leaves the fields object
            // empty and the switches at their default, off.
            fields += (fields.empty() ? "\"" : ", \"") + name + "\": true";
        }
        loader.AddTemplate("Session", R"({"kind": "template", "root": {"name": "Session",
            "components": [{"type": "QZSessionAnalyticsManager", "fields": {)" +
                                          fields + "}}]}}");
        engine::Ref<engine::GameObject> o = engine().Instantiate(*loader.LoadTemplate("Session"));
        return *o->GetComponent<Self>();
    }

    /// Runs in frames of `step` until `seconds` have passed since `from`, noting when each
    /// event arrived (seconds since `from`).
    void RunUntil(double from, double seconds, double step = kStep) {
        // The tolerance absorbs rounding in the summed frame lengths, which could otherwise add
        // one frame past the target.
        while (clock_.RealSeconds() - from < seconds - 1e-9) {
            Frame(step);
            // One long frame may bring several events, and each of them gets that frame's time.
            // The list carries over between calls, so entry k belongs to event k.
            while (arrivals.size() < analytics.Events().size()) {
                arrivals.push_back(clock_.RealSeconds() - from);
            }
        }
    }

    std::vector<std::string> EventLines() const {
        std::vector<std::string> lines;
        for (const std::string& text : log_.Texts()) {
            // Searching backwards from position 0 makes this a plain prefix test. The error about
            // the absent manager starts with "QZA" and is therefore left out.
            if (text.rfind("QZ_", 0) == 0) {
                lines.push_back(text);
            }
        }
        return lines;
    }

    test::FakeResourceLoader loader{engine()};
    std::vector<double> arrivals;
};

TEST_F(QZSessionAnalyticsManagerTest, EveryMilestoneComesOnceAtItsSecondWithItsEventAndList) {
    Analysis();
    Self& session = Spawn({std::begin(kSwitches), std::end(kSwitches)});
    ListProbe& probe = engine().CreateObject("Probe").AddComponent<ListProbe>();
    SubscribeAll(probe, std::make_integer_sequence<int, 14>());
    // The component starts in the first frame.
    Frame(kStep);
    const double started = clock_.RealSeconds();

    // Runs a minute past the last check at 3001.5 seconds, so a repeated or surplus event would
    // show up in the comparison.
    RunUntil(started, 3001.5 + 60);
    EXPECT_EQ(analytics.EventNames(), kAllEvents);
    ASSERT_EQ(arrivals.size(), 14u);
    std::vector<std::string> expectedLines;
    for (std::size_t k = 0; k < 14; ++k) {
        // Half a second, then the check for count i after i + 1 one-second waits.
        EXPECT_DOUBLE_EQ(arrivals[k], kAllSeconds[k] + 1.5) << kAllEvents[k];
        EXPECT_EQ(probe.hits[k], 1) << kAllEvents[k];
        EXPECT_FALSE(analytics.Events()[k].withParameters) << kAllEvents[k];
        expectedLines.push_back("QZ_" + kAllEvents[k]);
    }
    EXPECT_EQ(EventLines(), expectedLines);
    EXPECT_EQ(session.currentMinutes, 50);
    EXPECT_EQ(engine().scheduler().RunningCount(&session), 0u);
}

/// Frame lengths that seldom or never end on a whole second, and frames longer than one.
struct FrameRateCase {
    const char* name;
    double step;
};

class QZSessionAnalyticsManagerFrameRateTest : public QZSessionAnalyticsManagerTest,
                                               public ::testing::WithParamInterface<FrameRateCase> {
};

// With frames of 2.5 seconds, several one-second waits end within one frame. If each wait began
// afresh at the frame that ended the last one, the 61 waits before the first milestone would take
// 152.5 seconds instead of 61.
INSTANTIATE_TEST_SUITE_P(FrameRates, QZSessionAnalyticsManagerFrameRateTest,
                         ::testing::Values(FrameRateCase{"SixtyFps", 1.0 / 60.0},
                                           FrameRateCase{"SevenFps", 1.0 / 7.0},
                                           FrameRateCase{"FramesOfPointFourSeconds", 0.4},
                                           FrameRateCase{"FramesOfTwoAndAHalfSeconds", 2.5}),
                         [](const ::testing::TestParamInfo<FrameRateCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_P(QZSessionAnalyticsManagerFrameRateTest, EachMilestoneComesInTheFirstFrameFromItsTime) {
    const double step = GetParam().step;
    Analysis();
    Self& session = Spawn({std::begin(kSwitches), std::end(kSwitches)});
    Frame(step);
    const double started = clock_.RealSeconds();

    // The last event may arrive up to one frame after 3001.5 seconds, so the run is longer by one
    // step.
    RunUntil(started, 3001.5 + step, step);
    EXPECT_EQ(analytics.EventNames(), kAllEvents);
    ASSERT_EQ(arrivals.size(), 14u);
    for (std::size_t k = 0; k < 14; ++k) {
        // Half a second and i + 1 seconds from the start, whatever the frames did meanwhile.
        const double due = kAllSeconds[k] + 1.5;
        // The first milestone is due at 61.5 seconds: frames of 0.4 seconds bring it at 61.6 and
        // frames of 2.5 seconds at 62.5, both within one step. The small slack allows for rounding
        // in the summed clock.
        EXPECT_GE(arrivals[k], due - 1e-6) << kAllEvents[k];
        EXPECT_LT(arrivals[k], due + step) << kAllEvents[k];
    }
    EXPECT_EQ(session.currentMinutes, 50);
    EXPECT_EQ(engine().scheduler().RunningCount(&session), 0u);
}

TEST_F(QZSessionAnalyticsManagerTest, OnlyTheMilestonesSwitchedOnDoAnything) {
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        std::vector<std::string> events;
        // currentMinutes holds the last milestone that was switched on, which is not the time
        // elapsed: with for10minutes alone it is still 10 after the full fifty minutes.
        int minutesAtEnd;
    };
    const Case cases[] = {
        {"every switch off", {}, {}, 0},
        {"only ten minutes", {"for10minutes"}, {"Session_10_Minutes"}, 10},
        {"three, fifteen and fifty",
         {"for3minutes", "for15inutes", "for50inutes"},
         {"Session_3_Minutes", "Session_15_Minutes", "Session_50_Minutes"},
         50},
    };
    Analysis();
    for (const Case& c : cases) {
        analytics.calls.Clear();
        log_.Clear();
        const std::size_t before = analytics.Events().size();
        Self& session = Spawn(c.switches);
        ListProbe& probe = engine().CreateObject("Probe").AddComponent<ListProbe>();
        SubscribeAll(probe, std::make_integer_sequence<int, 14>());
        Frame(kStep);
        const double started = clock_.RealSeconds();

        // Still counting just before the last check, whatever the switches.
        RunUntil(started, 3001.0);
        EXPECT_EQ(engine().scheduler().RunningCount(&session), 1u) << c.name;
        // One more half-second frame carries the check for count 3000, after which the routine has
        // ended.
        RunUntil(started, 3001.5);
        EXPECT_EQ(engine().scheduler().RunningCount(&session), 0u) << c.name;

        const std::vector<std::string> all = analytics.EventNames();
        const std::vector<std::string> names(all.begin() + static_cast<std::ptrdiff_t>(before),
                                             all.end());
        EXPECT_EQ(names, c.events) << c.name;
        int fired = 0;
        for (int hits : probe.hits) {
            fired += hits;
        }
        EXPECT_EQ(fired, static_cast<int>(c.events.size())) << c.name;
        EXPECT_EQ(session.currentMinutes, c.minutesAtEnd) << c.name;

        engine().Destroy(session.gameObject());
        engine().Destroy(probe.gameObject());
        // The static lists outlive the probe just destroyed, so they are emptied before the next
        // case subscribes a new one.
        for (auto* list : kLists) {
            list->Clear();
        }
        Frame(kStep);
    }
}

TEST_F(QZSessionAnalyticsManagerTest, ManagerNotSendingDropsTheEventButKeepsMinutesAndLists) {
    Analysis(/*sending=*/false);
    Self& session = Spawn({"for1minutes", "for2minutes"});
    ListProbe& probe = engine().CreateObject("Probe").AddComponent<ListProbe>();
    SubscribeAll(probe, std::make_integer_sequence<int, 14>());
    Frame(kStep);
    // 130 seconds take in both checks, at 61.5 and 121.5 seconds.
    RunUntil(clock_.RealSeconds(), 130);
    EXPECT_TRUE(analytics.Events().empty());
    // The "QZ_" line is missing together with the event, so it belongs to the sending path. The
    // minutes and the callbacks do not depend on that path.
    EXPECT_TRUE(EventLines().empty());
    EXPECT_EQ(session.currentMinutes, 2);
    EXPECT_EQ(probe.hits[0], 1);
    EXPECT_EQ(probe.hits[1], 1);
}

TEST_F(QZSessionAnalyticsManagerTest, WithoutTheAnalyticsManagerItLogsTheErrorAndEndsAtOnce) {
    Self& session = Spawn({std::begin(kSwitches), std::end(kSwitches)});
    Frame(kStep);
    EXPECT_EQ(engine().scheduler().RunningCount(&session), 1u);
    // The analytics manager is looked up after the opening half second. The first frame leaves the
    // routine waiting, and this one ends the wait, logs the error and stops it for good, so a
    // manager created later would not revive the count.
    Frame(kStep);
    EXPECT_EQ(log_.Count(kMissingManager), 1);
    EXPECT_EQ(engine().scheduler().RunningCount(&session), 0u);
    RunUntil(clock_.RealSeconds(), 200);
    EXPECT_TRUE(analytics.Events().empty());
    EXPECT_EQ(session.currentMinutes, 0);
}

TEST_F(QZSessionAnalyticsManagerTest, ABackendFailureIsLoggedAndCountingGoesOn) {
    FailingAnalytics failing;
    engine().services().Set<platform::AnalyticsService>(&failing);
    Analysis();
    Self& session = Spawn({"for1minutes", "for2minutes"});
    Frame(kStep);
    RunUntil(clock_.RealSeconds(), 130);
    // Two milestones make two attempts, so a failed event is not sent again. The routine is still
    // running because it counts on towards fifty minutes even when no later switch is on.
    EXPECT_EQ(failing.attempts, 2);
    EXPECT_EQ(log_.Count("backend down: Session_1_Minutes"), 1);
    EXPECT_EQ(log_.Count("backend down: Session_2_Minutes"), 1);
    EXPECT_EQ(session.currentMinutes, 2);
    EXPECT_EQ(engine().scheduler().RunningCount(&session), 1u);
}

TEST_F(QZSessionAnalyticsManagerTest, CountsRealTimeThroughPauseAndBackgroundAndEndsWithItsObject) {
    Analysis();
    Self& session = Spawn({"for1minutes", "for2minutes"});
    // A scale of 0 stops scaled game time, so a milestone that still arrives shows that the waits
    // follow real time.
    engine().time().SetTimeScale(0.0f);
    Frame(kStep);
    const double started = clock_.RealSeconds();
    // A stay in the background neither holds nor restarts the count.
    RunUntil(started, 20.0);
    engine().SetApplicationPaused(true);
    RunUntil(started, 40.0);
    engine().SetApplicationPaused(false);
    // If the 20 seconds in the background did not count, the event would be due at 81.5 seconds
    // instead of 61.5.
    RunUntil(started, 61.0);
    EXPECT_TRUE(analytics.Events().empty());
    RunUntil(started, 61.5);
    EXPECT_EQ(analytics.EventNames(), std::vector<std::string>{"Session_1_Minutes"});

    // The object goes at 61.5 seconds, before the second milestone at 121.5, and the count ends
    // with it.
    engine().Destroy(session.gameObject());
    RunUntil(started, 200);
    EXPECT_EQ(analytics.EventNames(), std::vector<std::string>{"Session_1_Minutes"});
}

TEST_F(QZSessionAnalyticsManagerTest, ALaterComponentTakesTheInstance) {
    Self& first = Spawn({});
    EXPECT_EQ(Self::Instance.Get(), &first);
    Self& second = Spawn({});
    // A newcomer replaces the current instance, the opposite of QZAnalysisManager, where the
    // second one gives way.
    EXPECT_EQ(Self::Instance.Get(), &second);
    engine().Destroy(second.gameObject());
    Frame();
    // Instance is not handed back to the first component when the second goes.
    EXPECT_FALSE(Self::Instance);
}

}  // namespace
