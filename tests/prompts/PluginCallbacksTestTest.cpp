/*
 * Exercises a sample component that attaches a handler to each of five ad and remote-config hooks
 * and logs a line from each handler. The tests fire the hooks through a controller and count the
 * lines, so a missing handler shows as 0 and a doubled one as 2. They also cover the single
 * surviving instance, the review prompt and the copying of fetched values into an int field. The
 * log accumulates, so it has to be cleared before a measurement that must not include earlier
 * lines.
 */
#include "prompts/PluginCallbacksTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"
#include "support/FakeRemoteConfigService.h"
#include "support/FakeResourceLoader.h"

namespace {

using adpolicy::AdConstants;
using ads::AdController;
using prompts::PluginCallbacksTest;

const std::string kEarned = "========== Earned Reward =================";
const std::string kNoRewards =
    "=========================================================== No "
    "Rewards===========================================================";
const std::string kCancelled = "========== Cancel Reward =================";
const std::string kRateEvent = "Rate event called";
const std::string kFetched = "==============> Firebase Data Fetched => User Side <==============";
const std::string kMRecUnit = "mrec-unit";

class PluginCallbacksTestTest : public testing_support::AdControllerTest {
  protected:
    PluginCallbacksTestTest() {
        engine().services().Set<platform::RemoteConfigService>(&remote);
        // The star dialog's opener loads its asset here; this one holds none.
        engine().services().Set<platform::ResourceLoader>(&loader);
        ads::AdsIds::Values ids;
        ids.MRECBannerAdUnitId = kMRecUnit;
        ids.RewardedAdUnitId = kMRecUnit;
        ads::AdsIds::Set(ids);
    }

    PluginCallbacksTest& Sample(const std::string& name = "Sample") {
        return engine().CreateObject(name).AddComponent<PluginCallbacksTest>();
    }

    /// Fires each of the five hooks once through the controller, in the table's order.
    void FireEveryHook(AdController& c) {
        // DecideForReward picks its hook by this static flag: true reports an earned reward, false
        // a cancelled one. It must therefore be set before each of the two calls.
        AdConstants::sawRewarded = true;
        c.DecideForReward();
        c.NoAdAvailable();
        AdConstants::sawRewarded = false;
        c.DecideForReward();
        c.PromptRateMenu(false);
        // An empty map is enough here, since the handler takes its values from the remote service.
        c.OnFirebaseCompleteFetching({});
    }

    /// How many times each hook's line was logged, in the table's order.
    std::vector<int> HookLines() const {
        return {log_.Count(kEarned), log_.Count(kNoRewards), log_.Count(kCancelled),
                log_.Count(kRateEvent), log_.Count(kFetched)};
    }

    fakes::FakeRemoteConfigService remote;
    test::FakeResourceLoader loader{engine()};
};

TEST_F(PluginCallbacksTestTest, EachHookReachesItsHandlerWhileTheSampleIsEnabled) {
    AdController& c = Create();
    PluginCallbacksTest& sample = Sample();
    FireEveryHook(c);
    EXPECT_EQ(HookLines(), (std::vector<int>{1, 1, 1, 1, 1}));

    log_.Clear();
    // Disabling must detach all five handlers, because the hooks themselves keep firing.
    sample.SetEnabled(false);
    FireEveryHook(c);
    EXPECT_EQ(HookLines(), (std::vector<int>{0, 0, 0, 0, 0}));

    // Off and on again, twice: one registration of each handler.
    for (int i = 0; i < 2; ++i) {
        sample.SetEnabled(true);
        sample.gameObject().SetActive(false);
        sample.gameObject().SetActive(true);
    }
    // The log needs no clearing here because the disabled pass left it without hook lines. A
    // handler that was attached again without being removed first would push its count above 1.
    FireEveryHook(c);
    EXPECT_EQ(HookLines(), (std::vector<int>{1, 1, 1, 1, 1}));

    // Destroyed, it leaves no handler behind.
    engine().Destroy(sample.gameObject());
    Frame();
    log_.Clear();
    FireEveryHook(c);
    EXPECT_EQ(HookLines(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(PluginCallbacksTestTest, TheFirstSampleStaysAcrossScenesAndALaterOneRemovesItself) {
    // Asking through Instance() while no sample exists returns an empty reference and logs an
    // error, which is why one error is expected before anything is created.
    EXPECT_FALSE(PluginCallbacksTest::Instance());
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors()[0].find("PluginCallbacksTest instance is null"), std::string::npos);

    PluginCallbacksTest& first = Sample("First");
    PluginCallbacksTest& second = Sample("Second");
    // The later sample marks its object destroyed while it is being added. The reference can still
    // be used here because no frame has run since.
    EXPECT_TRUE(second.gameObject().IsDestroyed());
    EXPECT_EQ(PluginCallbacksTest::Instance().Get(), &first);

    engine().LoadScene("Gameplay");
    Frame();
    // Read through the static field, which gives the reference directly; the scene change must not
    // have destroyed the object behind it.
    EXPECT_EQ(PluginCallbacksTest::instance.Get(), &first);
    EXPECT_FALSE(first.IsDestroyed());

    // The copy never put its handlers on the hooks: every line comes once.
    AdController& c = Create();
    // Here the sample attached its handlers before this controller existed, the reverse of the
    // first test, and is still reached. Registration therefore does not depend on a live
    // controller.
    log_.Clear();
    FireEveryHook(c);
    EXPECT_EQ(HookLines(), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(log_.Errors().size(), 0u);
}

TEST_F(PluginCallbacksTestTest, TheReviewDialogIsAskedForOnlyWhileTheRatePromptMayShow) {
    AdController& c = Create();
    PluginCallbacksTest& sample = Sample();
    mediation.calls.Clear();
    log_.Clear();

    // A stored 0 blocks the prompt before it logs anything or touches the MREC view; 1 lets it
    // through.
    prefs.SetInt(AdConstants::kRateKey, 0);
    sample.promptReviewDialog();
    EXPECT_TRUE(log_.Texts().empty());
    EXPECT_TRUE(mediation.calls.Calls().empty());

    prefs.SetInt(AdConstants::kRateKey, 1);
    sample.promptReviewDialog();
    EXPECT_EQ(log_.Count(kRateEvent), 1);
    // The MREC view leaves the screen for the dialog.
    EXPECT_EQ(mediation.calls.Lines(), std::vector<std::string>{"HideMRec(" + kMRecUnit + ")"});

    // Without a controller the dialog is still asked for.
    Drop(c);
    mediation.calls.Clear();
    sample.promptReviewDialog();
    EXPECT_EQ(log_.Count(kRateEvent), 2);
    // Hiding the MREC view goes through the controller, so without one only the log line remains.
    EXPECT_TRUE(mediation.calls.Calls().empty());
}

// One remote fetch: the text held by the sample, what the service returns, and the field and log
// afterwards.
struct RemoteCase {
    const char* name;
    // A key matches when it occurs inside this text, not the other way round: "LevelGap" matches
    // "interstitialLevelGap", but "interstitialgap" does not match "gap".
    std::string dummyRemoteKey;
    // A list of pairs keeps the order and allows a key to occur twice, and the outcome of several
    // rows depends on both.
    std::vector<std::pair<std::string, std::string>> values;
    // The field starts at -1, so an expected -1 means that nothing was written.
    int expected;
    /// Empty: no error line.
    std::string error;
};

// Values are walked in order and each match overwrites the field, so 6 followed by 2 leaves 2.
// Truncation comes before the range check: 2147483647.9 becomes 2147483647 and fits, while
// 2147483648 does not. A bad value stops the walk, so the valid "5" after "many" is never reached.
const RemoteCase kRemoteCases[] = {
    {"a key inside the text", "interstitialLevelGap", {{"LevelGap", "4"}}, 4, ""},
    {"truncated toward zero", "gap", {{"gap", "3.9"}}, 3, ""},
    {"negative, toward zero", "gap", {{"gap", "-3.9"}}, -3, ""},
    {"the text inside a longer key does not match", "gap", {{"interstitialgap", "8"}}, -1, ""},
    {"both keys match: the later one stays",
     "interstitialLevelGap",
     {{"interstitial", "6"}, {"LevelGap", "2"}, {"other", "9"}},
     2,
     ""},
    {"the same keys the other way round",
     "interstitialLevelGap",
     {{"LevelGap", "2"}, {"interstitial", "6"}},
     6,
     ""},
    {"an empty text matches only the empty key", "", {{"gap", "5"}, {"", "7"}}, 7, ""},
    {"a value that is not a number ends the walk",
     "gap",
     {{"gap", "many"}, {"gap", "5"}},
     -1,
     "Error Occur: Remote value \"many\" is not a number"},
    {"a value beyond an int ends the walk",
     "gap",
     {{"gap", "2147483648"}},
     -1,
     "Error Occur: the value of remote key \"gap\" does not fit an int"},
    {"the largest int fits", "gap", {{"gap", "2147483647.9"}}, 2147483647, ""},
};

TEST_F(PluginCallbacksTestTest, FetchedValuesOfKeysInTheTextGoIntoTheField) {
    for (const RemoteCase& rc : kRemoteCases) {
        SCOPED_TRACE(rc.name);
        engine::GameObject& o = engine().CreateObject(rc.name);
        // The component is added without being woken so that its fields can be set first, and
        // WakeTree then wakes it with them in place. The cast is needed because the call returns a
        // more general component type.
        auto& s = static_cast<PluginCallbacksTest&>(
            o.AddComponentUnwoken(std::make_unique<PluginCallbacksTest>()));
        s.dummyRemoteKey = rc.dummyRemoteKey;
        s.dummyDefaultRemoteValue = -1;
        engine().WakeTree(o);
        remote.SetValues(rc.values);
        log_.Clear();

        // The map handed in is not read: the service's values are.
        s.OnRemoteDataFetched({{"gap", platform::RemoteValue("100")}});
        EXPECT_EQ(s.dummyDefaultRemoteValue, rc.expected);
        ASSERT_FALSE(log_.Texts().empty());
        // The handler logs this line before it reads any value, so it comes first even when the
        // walk fails.
        EXPECT_EQ(log_.Texts().front(), kFetched);
        if (rc.error.empty()) {
            EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
        } else {
            ASSERT_EQ(log_.Errors().size(), 1u);
            // A result of 0 from rfind with position 0 means the line starts with the expected
            // text; anything after it is ignored.
            EXPECT_EQ(log_.Errors()[0].rfind(rc.error, 0), 0u) << log_.Errors()[0];
        }
        // The sample has to go before the next case, because a new one that finds an existing
        // instance removes itself.
        engine().Destroy(o);
        Frame();
    }
}

TEST_F(PluginCallbacksTestTest, AServiceThatFailsOrIsMissingIsOneErrorLine) {
    PluginCallbacksTest& sample = Sample();
    sample.dummyRemoteKey = "gap";
    sample.dummyDefaultRemoteValue = 12;
    // An exception from the service is caught in the handler, and its message follows "Error
    // Occur: " in the log instead of leaving the hook.
    remote.calls.ThrowOn("AllValues", "backend unreachable");
    sample.OnRemoteDataFetched({});
    EXPECT_EQ(log_.Errors(), std::vector<std::string>{"Error Occur: backend unreachable"});

    // Registering a null pointer counts as having no service, and the failed lookup ends in the
    // same kind of error line.
    engine().services().Set<platform::RemoteConfigService>(nullptr);
    log_.Clear();
    sample.OnRemoteDataFetched({});
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_EQ(log_.Errors()[0].rfind("Error Occur: No platform service registered for", 0), 0u)
        << log_.Errors()[0];
    // Neither failure touches the field, so the value from before the fetch survives.
    EXPECT_EQ(sample.dummyDefaultRemoteValue, 12);
}

}  // namespace
