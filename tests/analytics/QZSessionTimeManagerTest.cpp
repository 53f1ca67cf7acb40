/*
 * Checks that a time manager sends a named event as process time passes its minute thresholds, in
 * both driving modes: one check per second or one per frame. Spawn builds it from a template, and
 * creation fills sessionThresholds with the configured records followed by eleven generated ones.
 * A check handles at most one due threshold; a failed send leaves it for the next check. The event
 * names run ahead of the minutes: the threshold at 2 minutes sends Session_5_Minute.
 */
#include "analytics/QZSessionTimeManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "support/FakeResourceLoader.h"
#include "support/SystemFixture.h"

namespace {

using analytics::QZSessionTimeManager;
using State = QZSessionTimeManager::SessionThreshold;

// Spawn writes these numbers into the template as sessionTimeMethod, so they must agree with the
// values the component expects there.
constexpr int kTimedSequence = 0;
constexpr int kEveryFrame = 1;

// Ten names for eleven generated thresholds. The last one is spelled with a small m, and the
// comparisons are exact.
const std::vector<std::string> kAllEvents = {
    "Session_5_Minute",  "Session_10_Minute", "Session_15_Minute", "Session_20_Minute",
    "Session_25_Minute", "Session_30_Minute", "Session_35_Minute", "Session_40_Minute",
    "Session_45_Minute", "Session_50_minute"};

/// A backend whose next `failures` events fail.
class FlakyAnalytics final : public platform::AnalyticsService {
  public:
    void SetConsent(const std::vector<platform::ConsentEntry>&) override {}
    void CheckAndFixDependencies(std::function<void(platform::DependencyStatus)>) override {}
    void SetCrashReportCollectionEnabled(bool) override {}
    void ObtainDefaultAppInstance() override {}
    void LogEvent(const std::string& name) override {
        // A failing send throws before the name is stored, so sent holds successful events alone,
        // and the backend works again once failures reaches 0.
        if (failures > 0) {
            --failures;
            throw std::runtime_error("backend down");
        }
        sent.push_back(name);
    }
    void LogEvent(const std::string& name,
                  const std::vector<platform::AnalyticsParameter>&) override {
        LogEvent(name);
    }
    int failures = 0;
    std::vector<std::string> sent;
};

class QZSessionTimeManagerTest : public testing_support::SystemFixture {
  protected:
    static constexpr double kStep = 0.5;

    /// A time manager configured as a scene would: its mode and any records placed in front.
    QZSessionTimeManager& Spawn(int mode, const std::string& records = "[]") {
        // The records are pasted in as JSON text, so they must form a valid array. The default
        // leaves the generated thresholds alone in the list.
        loader.AddTemplate("Session", R"({"kind": "template", "root": {"name": "Session",
            "components": [{"type": "QZSessionTimeManager", "fields": {"sessionTimeMethod": )" +
                                          std::to_string(mode) +
                                          ", \"sessionThresholds\": " + records + "}}]}}");
        engine::Ref<engine::GameObject> o = engine().Instantiate(*loader.LoadTemplate("Session"));
        return *o->GetComponent<QZSessionTimeManager>();
    }

    std::vector<std::string> EventLines() const {
        std::vector<std::string> lines;
        for (const std::string& text : log_.Texts()) {
            if (text.rfind("QZ_Event ", 0) == 0) {
                lines.push_back(text);
            }
        }
        return lines;
    }

    test::FakeResourceLoader loader{engine()};
};

TEST_F(QZSessionTimeManagerTest, TheListHoldsTheConfiguredRecordsThenElevenGeneratedOnes) {
    QZSessionTimeManager& m =
        Spawn(kEveryFrame, R"([{"SessionThreshold": 1, "thresholdsState": 3}])");
    const int minutes[] = {1, 2, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50};
    const int states[] = {3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // No frame has run, so the list is complete as soon as the object exists. State 3 occurs
    // twice, once configured and once generated for 15 minutes: records are not merged by state.
    ASSERT_EQ(m.sessionThresholds.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(m.sessionThresholds[i].SessionThreshold, minutes[i]) << i;
        EXPECT_EQ(static_cast<int>(m.sessionThresholds[i].thresholdsState), states[i]) << i;
        EXPECT_FALSE(m.sessionThresholds[i].isDone) << i;
    }
    // State 10 belongs to the 50-minute record and has no name, so that threshold has no event to
    // send. State 9, at 45 minutes, carries the last name.
    EXPECT_EQ(QZSessionTimeManager::EventName(static_cast<State>(10)), "");
    EXPECT_EQ(QZSessionTimeManager::EventName(State::Session_50_minute), "Session_50_minute");
}

/// Each case runs in both driving modes.
class QZSessionTimeManagerModeTest : public QZSessionTimeManagerTest,
                                     public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(BothModes, QZSessionTimeManagerModeTest,
                         ::testing::Values(kTimedSequence, kEveryFrame),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return param.param == kTimedSequence ? "TimedSequence" : "EveryFrame";
                         });

TEST_P(QZSessionTimeManagerModeTest, EachThresholdSendsItsNameOnceWhenItsMinuteComes) {
    QZSessionTimeManager& m = Spawn(GetParam());
    std::vector<double> arrivals;
    while (clock_.RealSeconds() < 55 * 60) {
        Frame(kStep);
        while (arrivals.size() < analytics.Events().size()) {
            arrivals.push_back(clock_.RealSeconds());
        }
    }
    EXPECT_EQ(analytics.EventNames(), kAllEvents);
    ASSERT_EQ(arrivals.size(), 10u);
    // Due at 2, 5, 10, ... 45 minutes of process time; both modes check on the whole second
    // here (the timed checks come each second from creation at 0).
    const int due[] = {2, 5, 10, 15, 20, 25, 30, 35, 40, 45};
    for (std::size_t k = 0; k < 10; ++k) {
        // Multiples of half a second are exact in binary, so the clock can be compared without a
        // wider tolerance: the first event comes at 120.0 seconds and the last at 2700.0.
        EXPECT_DOUBLE_EQ(arrivals[k], due[k] * 60.0) << kAllEvents[k];
        EXPECT_FALSE(analytics.Events()[k].withParameters) << kAllEvents[k];
    }
    std::vector<std::string> lines;
    for (const std::string& name : kAllEvents) {
        lines.push_back("QZ_Event " + name);
    }
    // The 50-minute threshold sends nothing and ends the session.
    EXPECT_EQ(EventLines(), lines);
    // The 50-minute threshold counts as done although it sent nothing, and no routine is left
    // running afterwards.
    for (const auto& threshold : m.sessionThresholds) {
        EXPECT_TRUE(threshold.isDone) << threshold.SessionThreshold;
    }
    EXPECT_EQ(engine().scheduler().RunningCount(&m), 0u);
}

TEST_P(QZSessionTimeManagerModeTest, ACreationSevenMinutesInSendsTheOverdueOnesOnePerCheck) {
    // A timed check comes one second (two frames) after the last; a per-frame one each frame
    // from the first frame after creation.
    const bool timed = GetParam() == kTimedSequence;
    const int firstCheck = timed ? 2 : 1;
    const int secondCheck = timed ? 4 : 2;

    // A single frame of 420 seconds leaves the thresholds at 2 and 5 minutes overdue and the one
    // at 10 still ahead. The two overdue ones must come on successive checks, not both at once.
    Frame(7 * 60.0);
    Spawn(GetParam());
    EXPECT_TRUE(analytics.Events().empty()) << "nothing at creation";
    // In per-frame mode this runs no frames at all. In timed mode it runs one, stopping half a
    // second short of the first check.
    Frames(firstCheck - 1, kStep);
    EXPECT_TRUE(analytics.Events().empty());
    Frame(kStep);
    EXPECT_EQ(analytics.EventNames(), std::vector<std::string>{"Session_5_Minute"});
    Frames(secondCheck - firstCheck, kStep);
    EXPECT_EQ(analytics.EventNames(),
              (std::vector<std::string>{"Session_5_Minute", "Session_10_Minute"}));
    // Then it waits for minute 10.
    while (clock_.RealSeconds() < 10 * 60.0 - kStep - 1e-9) {
        Frame(kStep);
    }
    EXPECT_EQ(analytics.Events().size(), 2u);
    // The loop above stops at 599.5 seconds, so this frame lands exactly on minute 10.
    Frame(kStep);
    EXPECT_EQ(analytics.EventNames().back(), "Session_15_Minute");
}

TEST_P(QZSessionTimeManagerModeTest, AFailedSendIsLoggedAndTriedAgainAtTheNextCheck) {
    // A timed check every two frames of half a second, a per-frame one every frame.
    const int framesPerCheck = GetParam() == kTimedSequence ? 2 : 1;
    FlakyAnalytics flaky;
    flaky.failures = 2;
    engine().services().Set<platform::AnalyticsService>(&flaky);
    // At 180 seconds the 2-minute threshold is the one overdue, so both failures fall on it.
    Frame(3 * 60.0);
    Spawn(GetParam());
    // Two failed checks, each logged, then the same threshold goes out, then the next when due.
    Frames(3 * framesPerCheck, kStep);
    EXPECT_EQ(flaky.sent, std::vector<std::string>{"Session_5_Minute"});
    // The line is logged before each send, so it counts attempts: two failures and one success
    // give three lines for one event.
    EXPECT_EQ(log_.Count("QZ_Event Session_5_Minute"), 3);
    const std::vector<std::string> errors = log_.Errors();
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& error : errors) {
        EXPECT_NE(error.find("backend down"), std::string::npos) << error;
    }
    // Three more checks add nothing, because the threshold is done after its successful send and
    // the next is not due until 300 seconds.
    Frames(3 * framesPerCheck, kStep);
    EXPECT_EQ(flaky.sent, std::vector<std::string>{"Session_5_Minute"});
    // The checks go on after the failures: the 5-minute threshold comes in its minute.
    while (clock_.RealSeconds() < 5 * 60.0 + 1.0) {
        Frame(kStep);
    }
    EXPECT_EQ(flaky.sent, (std::vector<std::string>{"Session_5_Minute", "Session_10_Minute"}));
}

TEST_F(QZSessionTimeManagerTest, TheTimedChecksRunWhileTheGameIsPausedOrInTheBackground) {
    engine().time().SetTimeScale(0.0f);
    engine().SetApplicationPaused(true);
    // Process time has moved on by 120 seconds despite the zero time scale and the pause, so the
    // 2-minute threshold is due at creation and goes out with the first timed check, two frames
    // later.
    Frame(2 * 60.0);
    Spawn(kTimedSequence);
    Frames(2, kStep);
    EXPECT_EQ(analytics.EventNames(), std::vector<std::string>{"Session_5_Minute"});
}

}  // namespace
