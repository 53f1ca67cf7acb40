#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "LevelLoopFixture.h"
#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdsIds.h"
#include "ads/AdsTypes.h"
#include "analytics/AnalyticsTypes.h"
#include "analytics/FbRemoteValues.h"
#include "analytics/QZAnalysisManager.h"
#include "support/FakeAnalyticsService.h"
#include "support/FakeDeviceInfo.h"
#include "support/FakeEngineAnalytics.h"
#include "support/FakeMediationSdk.h"

namespace gameplay_test {
namespace {

using analytics::FbRemoteValues;
using gameplay::Level;
using gameplay::LevelManager;

// Takes the one-based level number, so level 2 gives "Level_2_Completed".
std::string EventName(int level) {
    return "Level_" + std::to_string(level) + "_Completed";
}

/// The level loop with a live analytics manager whose backend is on, and the remote values at
/// their defaults, as before remote configuration has arrived. No ad controller exists.
class LevelCompleteFixture : public LevelLoopFixture {
  protected:
    LevelCompleteFixture() {
        // Comes first, so gaps written by an earlier test cannot reach this one.
        analytics::ResetStatics();
        ads::ResetStatics();
        // Registered before the manager is added, so the service is there when the manager comes
        // up.
        engine().services().Set<platform::AnalyticsService>(&analytics_);
        engine::GameObject& persistent = engine().CreateObject("Persistent");
        persistent.AddComponent<analytics::QZAnalysisManager>();
        Frame();
        // The frame before lets the manager come up and the one after lets it act on the answer.
        analytics_.CompleteDependencyCheck(platform::DependencyStatus::Available);
        Frame();
    }

    void TearDown() override {
        // The scene is taken down before the statics are reset, so its teardown still sees the
        // values of the test.
        LevelLoopFixture::TearDown();
        analytics::ResetStatics();
        ads::ResetStatics();
    }

    /// Starts the scene on level `first` (one-based) and waits for it.
    void StartOnLevel(int first, int maxLevels) {
        AddLevels(maxLevels);
        // The stored value is zero-based: level 5 is kept as 4. It must be in place before the
        // scene starts and picks its level.
        prefs_.SeedInt(LevelManager::kCurrentLevelKey, first - 1);
        StartScene(maxLevels);
        ASSERT_TRUE(RunUntilLevelPlaced());
    }

    struct Completion {
        int level = 0;
        std::vector<std::string> events;
        /// The finished level was still in place 3.5 s after the last release: the sequence
        /// held the extra second of an ad break.
        bool adBreak = false;
    };

    /// Finishes the current level and waits for the next one.
    Completion Complete() {
        Completion done;
        done.level = LevelManager::PlayedLevelNum();
        // The record is never cleared between levels, so this size marks where the events of this
        // completion begin.
        const std::size_t before = analytics_.Events().size();
        const engine::Ref<Level> finished = CurrentLevelRef();
        ReleaseAll();
        // Read before the wait: an event sent later would be absent from `events` and appear just
        // in the full record.
        const std::vector<std::string> all = analytics_.EventNames();
        done.events.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        // Without a break the level is gone after about 3 s, with one after about 4 s. Looking at
        // 3.5 s tells the two apart, and one more second is enough for both.
        RunFor(3.5);
        // The Ref turns false once the level is destroyed.
        done.adBreak = static_cast<bool>(finished);
        RunFor(1.0);
        EXPECT_FALSE(finished) << "level " << done.level << " outlived its ad break";
        EXPECT_TRUE(RunUntilLevelPlaced(finished)) << "after level " << done.level;
        return done;
    }

    fakes::FakeAnalyticsService analytics_;
};

struct EventCase {
    const char* name;
    int maxLevels;
    // One-based, and `lastLevel` is played too.
    int firstLevel;
    int lastLevel;
    // The played levels that must send an event, in order; the others must send none.
    std::vector<int> eventLevels;
};

class CompletionEventTest : public LevelCompleteFixture,
                            public ::testing::WithParamInterface<EventCase> {};

TEST_P(CompletionEventTest, EveryPackagedLevelThenEveryFifthUpToFortyInOrder) {
    const EventCase& c = GetParam();
    StartOnLevel(c.firstLevel, c.maxLevels);
    std::vector<std::string> expected;
    for (const int level : c.eventLevels) {
        expected.push_back(EventName(level));
    }
    for (int level = c.firstLevel; level <= c.lastLevel; ++level) {
        const Completion done = Complete();
        ASSERT_EQ(done.level, level);
        EXPECT_LE(done.events.size(), 1u) << "level " << level;
    }
    // The record holds each completion's event once, in the order of play.
    EXPECT_EQ(analytics_.EventNames(), expected);
}

// Both ends are included and `more` is appended unsorted: Range(1, 30, {35, 40}) gives 1 to 30,
// then 35 and 40.
std::vector<int> Range(int first, int last, std::vector<int> more = {}) {
    std::vector<int> levels;
    for (int level = first; level <= last; ++level) {
        levels.push_back(level);
    }
    levels.insert(levels.end(), more.begin(), more.end());
    return levels;
}

// With three packaged levels, 1 to 3 send by being packaged, then 5 and 10 as multiples of five.
// In AroundForty, 40 sends and 45 does not, being past the limit. With 100 packaged, 98 to 100
// still send although they lie above forty.
INSTANTIATE_TEST_SUITE_P(
    Levels, CompletionEventTest,
    ::testing::Values(EventCase{"ThirtyPackaged", 30, 1, 45, Range(1, 30, {35, 40})},
                      EventCase{"FiftyPackaged", 50, 1, 55, Range(1, 50)},
                      EventCase{"ThreePackaged", 3, 1, 12, {1, 2, 3, 5, 10}},
                      EventCase{"AroundForty", 3, 38, 46, {40}},
                      EventCase{"HundredPackaged", 100, 98, 102, {98, 99, 100}}),
    [](const ::testing::TestParamInfo<EventCase>& p) { return std::string(p.param.name); });

TEST_F(LevelCompleteFixture, EventIsSentBeforeTheLevelCompleteLine) {
    StartOnLevel(2, 3);
    // Drops the lines of the start, so the list holds what the releases wrote.
    log_.Clear();
    ReleaseAll();
    const std::vector<std::string> lines = log_.Texts();
    const std::vector<std::string> expected{"QZ_Level_2_Completed", "Level_2_Completed",
                                            "LevelComplete"};
    // The last release's own lines (its scream) come first; the completion ends the list.
    ASSERT_GE(lines.size(), expected.size());
    // The 3 is the size of `expected`; the assertion above makes sure that the list is long enough
    // to step back so far.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), expected);
    EXPECT_EQ(analytics_.EventNames(), std::vector<std::string>{EventName(2)});
}

TEST_F(LevelCompleteFixture, LevelBeyondAnyRuleSendsNothingButStillCompletes) {
    // The largest level number: no event, no ad break, the counters go on.
    StartOnLevel(INT_MAX, 3);
    const Completion done = Complete();
    EXPECT_EQ(done.level, INT_MAX);
    EXPECT_TRUE(done.events.empty());
    EXPECT_FALSE(done.adBreak);
}

struct AdBreakCase {
    const char* name;
    // Counts for levels up to and including 10; the next field counts for the levels after. A gap
    // of zero or less turns its range off.
    int interstitialLevelGap;
    int interGap10Onward;
    std::vector<int> adLevels;  // among levels 1..20
};

class AdBreakTest : public LevelCompleteFixture,
                    public ::testing::WithParamInterface<AdBreakCase> {};

TEST_P(AdBreakTest, OneGapUpToLevelTenAndTheOtherAfter) {
    const AdBreakCase& c = GetParam();
    // Written after the fixture's reset, which would otherwise put the defaults back.
    FbRemoteValues::interstitialLevelGap = c.interstitialLevelGap;
    FbRemoteValues::interGap10Onward = c.interGap10Onward;
    StartOnLevel(1, 5);
    std::vector<int> adLevels;
    for (int level = 1; level <= 20; ++level) {
        const Completion done = Complete();
        ASSERT_EQ(done.level, level);
        if (done.adBreak) {
            adLevels.push_back(level);
        }
        // Holds the rule's direct answer against the break seen in the timing of the level.
        EXPECT_EQ(Level::ShouldRequestAdBreak(level), done.adBreak) << "level " << level;
    }
    EXPECT_EQ(adLevels, c.adLevels);
}

// In TenUsesTheFirstGap, 10 is a multiple of 10 and 11 of 11, but 20 is no multiple of 11. In
// ElevenUsesTheSecondGap, 11 is tested against 10 and fails, while 20 passes.
INSTANTIATE_TEST_SUITE_P(
    Gaps, AdBreakTest,
    ::testing::Values(AdBreakCase{"Defaults", 5, 2, {5, 10, 12, 14, 16, 18, 20}},
                      AdBreakCase{"FirstRangeOff", 0, 2, {12, 14, 16, 18, 20}},
                      AdBreakCase{"SecondRangeOff", 5, 0, {5, 10}},
                      AdBreakCase{"NegativeGaps", -5, -2, {}},
                      AdBreakCase{"EveryLevel", 1, 1, Range(1, 20)},
                      AdBreakCase{"TenUsesTheFirstGap", 10, 11, {10, 11}},
                      AdBreakCase{"ElevenUsesTheSecondGap", 11, 10, {20}},
                      AdBreakCase{"LargestGaps", INT_MAX, INT_MAX, {}}),
    [](const ::testing::TestParamInfo<AdBreakCase>& p) { return std::string(p.param.name); });

constexpr const char* kInterstitialUnit = "fedcba9876543210";
constexpr const char* kInterstitialNotReady = "-------- Interstitial Ad is not ready yet --------";

/// The level loop with a live ad controller over the scripted SDK, started as the game starts
/// it: StartAdController, then the SDK's readiness, which sets up the interstitial and asks for
/// its first ad. Only the interstitial unit is set; the pacing is the initial 1 second.
class LiveAdBreakFixture : public LevelCompleteFixture {
  protected:
    LiveAdBreakFixture() {
        adpolicy::AdConstants::ResetToInitialValues();
        ads::AdsIds::Values ids;
        ids.InterstitialAdUnitId = kInterstitialUnit;
        ads::AdsIds::Set(ids);
        engine().services().Set<platform::MediationSdk>(&mediation_);
        // Each show's analysis event goes to the engine's analytics with the app's version.
        engine().services().Set<platform::DeviceInfo>(&device_);
        engine().services().Set<platform::EngineAnalytics>(&engineAnalytics_);
        // The controller's delayed calls (retries, load watchdogs) are found by name.
        ads::RegisterTypes(engine().types());
        engine().CreateObject("AdController").AddComponent<ads::AdController>().StartAdController();
        mediation_.FireSdkInitialized();
    }

    void TearDown() override {
        LevelCompleteFixture::TearDown();
        adpolicy::AdConstants::ResetToInitialValues();
    }

    void InterstitialLoads() {
        mediation_.SetReady(platform::AdFormat::Interstitial, true);
        mediation_.FireLoaded(platform::AdFormat::Interstitial, kInterstitialUnit);
    }

    fakes::FakeMediationSdk mediation_;
    fakes::FakeDeviceInfo device_;
    fakes::FakeEngineAnalytics engineAnalytics_;
};

struct LiveAdBreakCase {
    const char* name;
    /// Whether the SDK has an interstitial ready at each break (the player closes each one
    /// shown, and the next loads); without one nothing ever loads.
    bool adReady;
    std::vector<int> shownAfter;
    std::vector<int> refusedAfter;
};

class LiveAdBreakTest : public LiveAdBreakFixture,
                        public ::testing::WithParamInterface<LiveAdBreakCase> {};

TEST_P(LiveAdBreakTest, TheControllerGetsTheLevelCompleteRequestAfterLevelsFiveTenAndTwelve) {
    const LiveAdBreakCase& c = GetParam();
    ASSERT_EQ(mediation_.calls.LinesOf("LoadInterstitial"),
              std::vector<std::string>{std::string("LoadInterstitial(") + kInterstitialUnit + ")"});
    if (c.adReady) {
        InterstitialLoads();
    }
    StartOnLevel(1, 5);
    std::vector<int> shownAfter;
    std::vector<int> refusedAfter;
    for (int level = 1; level <= 13; ++level) {
        const int shows = mediation_.calls.Count("ShowInterstitial");
        const int refusals = log_.Count(kInterstitialNotReady);
        const Completion done = Complete();
        ASSERT_EQ(done.level, level);
        if (mediation_.calls.Count("ShowInterstitial") > shows) {
            shownAfter.push_back(level);
            // The player closes the ad during the next level; the next one loads.
            mediation_.SetReady(platform::AdFormat::Interstitial, false);
            mediation_.FireHidden(platform::AdFormat::Interstitial, kInterstitialUnit);
            InterstitialLoads();
        }
        if (log_.Count(kInterstitialNotReady) > refusals) {
            refusedAfter.push_back(level);
        }
    }
    EXPECT_EQ(shownAfter, c.shownAfter);
    EXPECT_EQ(refusedAfter, c.refusedAfter);
    // Every show went to the SDK with the break's placement.
    EXPECT_EQ(mediation_.calls.LinesOf("ShowInterstitial"),
              std::vector<std::string>(
                  c.shownAfter.size(),
                  std::string("ShowInterstitial(") + kInterstitialUnit + ", LevelComplete, none)"));
    EXPECT_EQ(log_.Errors(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Ads, LiveAdBreakTest,
                         ::testing::Values(LiveAdBreakCase{"AdReady", true, {5, 10, 12}, {}},
                                           LiveAdBreakCase{"NoneLoaded", false, {}, {5, 10, 12}}),
                         [](const ::testing::TestParamInfo<LiveAdBreakCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(LevelAdBreakRule, ExtremeLevelNumbersNeverDivideByZero) {
    struct Case {
        int low;
        int high;
        int level;
        bool expected;
    };
    // Level 0 counts as a multiple of 5 and gets a break. INT_MAX leaves 1 when divided by 7, so
    // it gets none. INT_MIN with a gap of -1 must be turned away before the remainder is taken,
    // because that remainder overflows in C++.
    const Case cases[] = {
        {0, 0, 0, false},        {0, 0, INT_MIN, false},
        {5, 0, INT_MAX, false},  {1, 1, INT_MAX, true},
        {5, 2, 0, true},         {INT_MIN, INT_MIN, 5, false},
        {5, 7, INT_MAX, false},  {5, INT_MAX, INT_MAX, true},
        {-1, 2, INT_MIN, false},
    };
    // No fixture resets the statics for this plain TEST, so the state is copied here and put back
    // at the end.
    const FbRemoteValues::State defaults = FbRemoteValues::state_;
    for (const Case& c : cases) {
        FbRemoteValues::interstitialLevelGap = c.low;
        FbRemoteValues::interGap10Onward = c.high;
        EXPECT_EQ(Level::ShouldRequestAdBreak(c.level), c.expected)
            << "gaps " << c.low << "/" << c.high << ", level " << c.level;
    }
    FbRemoteValues::state_ = defaults;
}

struct LateValueCase {
    const char* name;
    int level;
    int lateGap;  // interstitialLevelGap written 2 s into the wait
    bool adBreak;
};

class LateRemoteValueTest : public LevelCompleteFixture,
                            public ::testing::WithParamInterface<LateValueCase> {};

TEST_P(LateRemoteValueTest, GapArrivingDuringTheWaitDecidesTheBreak) {
    const LateValueCase& c = GetParam();
    StartOnLevel(c.level, 5);
    const engine::Ref<Level> finished = CurrentLevelRef();
    ReleaseAll();
    RunFor(2.0);
    // Written 2 s in and looked at 3.5 s in. Level 3 has no break under the default gap of 5 but
    // gets one under 3; level 5 loses its break when the gap becomes 0. The gap therefore has to
    // be read when the wait ends, not when the level is finished.
    FbRemoteValues::interstitialLevelGap = c.lateGap;
    RunFor(1.5);
    EXPECT_EQ(static_cast<bool>(finished), c.adBreak);
}

INSTANTIATE_TEST_SUITE_P(Remote, LateRemoteValueTest,
                         ::testing::Values(LateValueCase{"SwitchedOnForLevelThree", 3, 3, true},
                                           LateValueCase{"SwitchedOffForLevelFive", 5, 0, false}),
                         [](const ::testing::TestParamInfo<LateValueCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(LevelCompleteFixture, AdBreakComesThreeSecondsInAndOneSecondBeforeTheNextLoad) {
    StartOnLevel(5, 5);
    const engine::Ref<Level> finished = CurrentLevelRef();
    ReleaseAll();
    RunFor(3.5);
    // The break has begun: the level is still up and nothing new is loading.
    EXPECT_TRUE(finished);
    EXPECT_EQ(LevelLoads().size(), 1u);
    // Still the zero-based number of level 5: progress has not moved on during the break.
    EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), 4);
    // Stopped game time holds the ad's second too.
    engine().time().SetTimeScale(0.0f);
    // Five seconds at time scale 0 must not use up any of the break.
    RunFor(5.0);
    EXPECT_TRUE(finished);
    engine().time().SetTimeScale(1.0f);
    // Game time reaches 3.5 + 0.4 = 3.9 s, just short of the end at 4 s; the 0.2 s after it cross
    // that mark.
    RunFor(0.4);
    EXPECT_TRUE(finished);
    RunFor(0.2);
    EXPECT_FALSE(finished);
    ASSERT_TRUE(RunUntilLevelPlaced(finished));
    // The first level's load and the one after the break.
    EXPECT_EQ(LevelLoads().size(), 2u);
    EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), 5);
    EXPECT_EQ(analytics_.EventNames(), std::vector<std::string>{EventName(5)});
    EXPECT_EQ(log_.Errors(), std::vector<std::string>{});
}

TEST_F(LevelCompleteFixture, RestartDuringTheAdBreakEndsItAndTheNextFinishRunsItAgain) {
    StartOnLevel(10, 5);
    ReleaseAll();
    RunFor(3.5);
    // Clicked at 3.5 s, in the middle of the break's second.
    restartButton_->Click();
    const engine::Ref<Level> restarted = CurrentLevelRef();
    ASSERT_TRUE(restarted);
    // Far longer than the half second that the old sequence had left, so it would show if it were
    // still running.
    RunFor(3.0);
    // The ended sequence never reaches the next level.
    EXPECT_TRUE(CurrentLevelRef() == restarted);
    EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), 9);

    const Completion again = Complete();
    EXPECT_EQ(again.level, 10);
    EXPECT_EQ(again.events, std::vector<std::string>{EventName(10)});
    EXPECT_TRUE(again.adBreak);
    // The event goes out once per finish, so the replayed level sends it a second time.
    EXPECT_EQ(analytics_.EventNames(), (std::vector<std::string>{EventName(10), EventName(10)}));
    EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), 10);
}

}  // namespace
}  // namespace gameplay_test
