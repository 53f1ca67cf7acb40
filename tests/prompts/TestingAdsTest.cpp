/*
 * Presses the buttons of an ad test panel against a controller and compares the SDK calls recorded
 * in `mediation` with the expected ones. StartedWithAdsLoaded brings the controller up, feeds it
 * loaded ads, lets the pacing run out and clears both records; Panel then builds the component,
 * and Actions gives the calls that a press caused. The later tests start no controller: they check
 * how the panel mirrors engine log messages into its text view, which Shown reads. Time moves
 * through Frame and RunFor, so a step between two presses is simulated, not waited for.
 */
#include "prompts/TestingAds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"
#include "builtins/Ui.h"
#include "engine/Log.h"

namespace {

using adpolicy::AdConstants;
using ads::AdController;
using platform::AdFormat;
using prompts::TestingAds;

const std::string kBannerUnit = "banner-unit";
// The MREC view and the rewarded ad share one id, so in the expected lines only the operation name
// tells them apart.
const std::string kMRecAndRewardedUnit = "rewarded-unit";
const std::string kInterstitialUnit = "inter-unit";

/// The panel beside a controller that has started every format and holds a loaded
/// interstitial and rewarded ad, both past their pacing.
class TestingAdsTest : public testing_support::AdControllerTest {
  protected:
    void SetUnits() {
        ads::AdsIds::Values ids;
        ids.SDKKey = "key";
        ids.BannerAdUnitId = kBannerUnit;
        ids.InterstitialAdUnitId = kInterstitialUnit;
        ids.MRECBannerAdUnitId = kMRecAndRewardedUnit;
        ids.RewardedAdUnitId = kMRecAndRewardedUnit;
        ads::AdsIds::Set(ids);
    }

    /// Starts the controller as the game does and answers its first loads.
    AdController& StartedWithAdsLoaded() {
        // The ids are set before the controller is created and started, so its first loads already
        // carry the unit names that the expected lines contain.
        SetUnits();
        AdController& c = Create();
        c.StartAdController();
        mediation.FireSdkInitialized();
        // Readiness and the loaded notification are scripted separately: SetReady fixes what the
        // SDK answers when asked, while FireLoaded below reports the finished load. Both are
        // needed for an ad that counts as showable.
        for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
            mediation.SetReady(format, true);
        }
        mediation.FireLoaded(AdFormat::Interstitial, kInterstitialUnit);
        mediation.FireLoaded(AdFormat::Rewarded, kMRecAndRewardedUnit);
        // Waits for the longer of the two pacing delays, plus half a second of margin, so neither
        // format is held back when a test presses its button.
        RunFor(std::max(AdConstants::adDelay, AdConstants::AdDelayReward) + 0.5);
        // Drops the start-up calls and messages, so that what a test reads afterwards comes from
        // its own presses.
        mediation.calls.Clear();
        log_.Clear();
        return c;
    }

    TestingAds& Panel(bool withText = true) {
        engine::GameObject& o = engine().CreateObject("Panel");
        // The component is added unwoken and WakeTree runs last, so debugText is already assigned
        // when the panel wakes. With `withText` false, debugText stays unset and the fixture's
        // `text` is not touched.
        auto& panel =
            static_cast<TestingAds&>(o.AddComponentUnwoken(std::make_unique<TestingAds>()));
        if (withText) {
            engine::GameObject& view = engine().CreateObject("LogText");
            view.AddComponent<builtins::Text>();
            text = view.GetComponent<builtins::Text>();
            panel.debugText = text;
        }
        engine().WakeTree(o);
        return panel;
    }

    /// The SDK's calls that do something; the readiness questions are left out.
    std::vector<std::string> Actions() const {
        std::vector<std::string> out;
        for (const std::string& line : mediation.calls.Lines()) {
            // With position 0, rfind can match only at the start of the line, which makes this a
            // prefix test: "HideBanner(banner-unit)" is kept although other text follows its name.
            if (line.rfind("Is", 0) != 0) {
                out.push_back(line);
            }
        }
        return out;
    }

    // An empty result means either that there is no live view or that the view shows nothing;
    // tests that care about the difference check `text` itself.
    std::string Shown() const { return text ? text->text : std::string(); }

    engine::Ref<builtins::Text> text;
};

// One row of the button table: `press` is a pointer to member, called on a panel with `.*`, and
// `actions` holds the expected SDK lines in order. An empty list means that the press must cause
// no SDK action.
struct Operation {
    const char* name;
    void (TestingAds::*press)();
    std::vector<std::string> actions;
};

// These strings follow the recorder's "op(arg1, arg2)" form, so ShowBanner on this unit reads
// "ShowBanner(banner-unit)". They must stay below the unit constants, because globals in one
// source file are initialised from top to bottom.
const std::string kShowBanner = "ShowBanner(" + kBannerUnit + ")";
const std::string kHideBanner = "HideBanner(" + kBannerUnit + ")";
const std::string kShowMRec = "ShowMRec(" + kMRecAndRewardedUnit + ")";
const std::string kHideMRec = "HideMRec(" + kMRecAndRewardedUnit + ")";
const std::string kLoadInterstitial = "LoadInterstitial(" + kInterstitialUnit + ")";
const std::string kShowInterstitial =
    "ShowInterstitial(" + kInterstitialUnit + ", interstitial_test, none)";
const std::string kLoadRewarded = "LoadRewardedAd(" + kMRecAndRewardedUnit + ")";
const std::string kShowRewarded = "ShowRewardedAd(" + kMRecAndRewardedUnit + ", reward_test, none)";

// Several buttons share an outcome: the destroy buttons expect a hide call, and the adaptive
// banner buttons expect the same lines as the plain ones. RequestRewardedInterstitialAd expects a
// load even with a rewarded ad ready, unlike RequestRewardedAd.
const Operation kOperations[] = {
    {"ShowBanner", &TestingAds::ShowBanner, {kShowBanner}},
    {"HideBanner", &TestingAds::HideBanner, {kHideBanner}},
    {"DestroyBanner", &TestingAds::DestroyBanner, {kHideBanner}},
    {"ShowAdaptiveBanner", &TestingAds::ShowAdaptiveBanner, {kShowBanner}},
    {"HideAdaptiveBanner", &TestingAds::HideAdaptiveBanner, {kHideBanner}},
    {"DestroyAdaptiveBanner", &TestingAds::DestroyAdaptiveBanner, {kHideBanner}},
    {"ShowNativeBanner", &TestingAds::ShowNativeBanner, {kShowMRec}},
    {"HideNativeBanner", &TestingAds::HideNativeBanner, {kHideMRec}},
    {"DestroyNativeBanner", &TestingAds::DestroyNativeBanner, {kHideMRec}},
    {"ShowIdleNativeBanner", &TestingAds::ShowIdleNativeBanner, {}},
    {"HideIdleNativeBanner", &TestingAds::HideIdleNativeBanner, {}},
    {"RequestStaticAd", &TestingAds::RequestStaticAd, {kLoadInterstitial}},
    {"ShowStaticAd", &TestingAds::ShowStaticAd, {kShowInterstitial}},
    {"RequestInterstitilAd", &TestingAds::RequestInterstitilAd, {kLoadInterstitial}},
    {"ShowInterstitilAd", &TestingAds::ShowInterstitilAd, {kShowInterstitial}},
    // A rewarded ad is ready and its pacing has passed: nothing to load.
    {"RequestRewardedAd", &TestingAds::RequestRewardedAd, {}},
    {"ShowRewardedAd", &TestingAds::ShowRewardedAd, {kShowRewarded}},
    {"RequestRewardedInterstitialAd", &TestingAds::RequestRewardedInterstitialAd, {kLoadRewarded}},
    {"ShowRewardedInterstitialAd", &TestingAds::ShowRewardedInterstitialAd, {kShowRewarded}},
    // The rate-prompt hook takes the MREC view off the screen.
    {"ShowRateUs", &TestingAds::ShowRateUs, {kHideMRec}},
    {"CheckAndShowRewardedAd", &TestingAds::CheckAndShowRewardedAd, {}},
};

TEST_F(TestingAdsTest, EachButtonMakesItsOneCallOnTheController) {
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        // Every row gets fresh statics, a new controller and a new panel, so a banner shown by one
        // row cannot change what the next row records.
        ResetAllStatics();
        AdController& c = StartedWithAdsLoaded();
        TestingAds& panel = Panel(false);
        (panel.*op.press)();
        // Read before the panel is destroyed, because leaving the panel can itself add hide calls.
        EXPECT_EQ(Actions(), op.actions);
        engine().Destroy(panel.gameObject());
        Drop(c);
    }
}

TEST_F(TestingAdsTest, RewardedRequestLoadsOnlyWhenNoRewardedAdCanBeShown) {
    StartedWithAdsLoaded();
    TestingAds& panel = Panel();
    panel.CheckAndShowRewardedAd();
    EXPECT_EQ(log_.Texts(),
              std::vector<std::string>{"========== Rewarded Ad Available =========="});

    // The SDK has none ready: the request loads, and the check says there is none.
    mediation.SetReady(AdFormat::Rewarded, false);
    panel.RequestRewardedAd();
    EXPECT_EQ(Actions(), std::vector<std::string>{kLoadRewarded});
    log_.Clear();
    panel.CheckAndShowRewardedAd();
    EXPECT_EQ(log_.Texts(),
              std::vector<std::string>{"========== No Rewarded Ad Available =========="});
    EXPECT_EQ(Shown(), std::string(TestingAds::kLogSeparator) +
                           "========== No Rewarded Ad Available ==========");

    // Ready again but within the pacing after a close: still nothing to show, so it loads.
    mediation.SetReady(AdFormat::Rewarded, true);
    mediation.FireLoaded(AdFormat::Rewarded, kMRecAndRewardedUnit);
    // Showing, closing and reloading happen without a frame in between, so no pacing time has
    // passed since the close when the request comes. The SDK reports ready, yet the ad still
    // cannot be shown.
    panel.ShowRewardedAd();
    mediation.FireHidden(AdFormat::Rewarded, kMRecAndRewardedUnit);
    mediation.FireLoaded(AdFormat::Rewarded, kMRecAndRewardedUnit);
    // Removes the show and whatever the close set off, leaving the request's own load as the sole
    // expected line.
    mediation.calls.Clear();
    panel.RequestRewardedAd();
    EXPECT_EQ(Actions(), std::vector<std::string>{kLoadRewarded});
}

TEST_F(TestingAdsTest, WithoutAControllerNoButtonDoesAnything) {
    SetUnits();
    // The order matters: the pass without any earlier controller has to come before the one that
    // creates and drops a controller.
    for (bool hadOne : {false, true}) {
        SCOPED_TRACE(hadOne ? "the controller was destroyed" : "there never was one");
        if (hadOne) {
            Drop(StartedWithAdsLoaded());
            mediation.calls.Clear();
        }
        TestingAds& panel = Panel(false);
        log_.Clear();
        for (const Operation& op : kOperations) {
            (panel.*op.press)();
        }
        // The streamed message is evaluated only when the check fails, and then there is at least
        // one line, so front() is not called on an empty list.
        EXPECT_TRUE(mediation.calls.Calls().empty()) << mediation.calls.Lines().front();
        EXPECT_TRUE(log_.Texts().empty());
        engine().Destroy(panel.gameObject());
        Frame();
    }
}

TEST_F(TestingAdsTest, LeavingThePanelHidesTheViewsItShowedAndOnlyThose) {
    using Press = void (TestingAds::*)();
    struct Case {
        const char* what;
        std::vector<Press> presses;
        std::vector<std::string> hiddenOnLeaving;
    };
    // In "both", the MREC view is shown first but the banner is expected to be hidden first, so
    // the hiding order does not follow the presses. "The banner, hidden again" pairs ShowBanner
    // with HideAdaptiveBanner: either hide button clears the one banner.
    const std::vector<Case> cases = {
        {"nothing shown", {}, {}},
        {"the banner", {&TestingAds::ShowBanner}, {kHideBanner}},
        {"the adaptive banner", {&TestingAds::ShowAdaptiveBanner}, {kHideBanner}},
        {"the MREC view", {&TestingAds::ShowNativeBanner}, {kHideMRec}},
        {"both",
         {&TestingAds::ShowNativeBanner, &TestingAds::ShowBanner},
         {kHideBanner, kHideMRec}},
        {"the banner, hidden again",
         {&TestingAds::ShowBanner, &TestingAds::HideAdaptiveBanner},
         {}},
        {"the MREC view, destroyed",
         {&TestingAds::ShowNativeBanner, &TestingAds::DestroyNativeBanner},
         {}},
        {"the MREC view, hidden, shown again",
         {&TestingAds::ShowNativeBanner, &TestingAds::HideNativeBanner,
          &TestingAds::ShowNativeBanner},
         {kHideMRec}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetAllStatics();
        AdController& controller = StartedWithAdsLoaded();
        TestingAds& panel = Panel(false);
        for (Press press : c.presses) {
            (panel.*press)();
        }
        // Discards the calls made by the presses themselves, so the comparison below sees only
        // what destroying the panel adds.
        mediation.calls.Clear();
        engine().Destroy(panel.gameObject());
        Frame();
        EXPECT_EQ(Actions(), c.hiddenOnLeaving);
        Drop(controller);
    }
}

// --- Log mirror -------------------------------------------------------------------------------

TEST_F(TestingAdsTest, TheViewShowsOnlyTheLatestMessageWithoutTraceOrType) {
    Panel();
    engine::Log::Info("-------- Interstitial loaded --------");
    engine::Log::Write(engine::LogType::Error, "Error Occur: bad value", "at OnRemoteDataFetched");
    // The separator is spelled out here instead of taken from kLogSeparator, so changing that
    // constant fails this test.
    EXPECT_EQ(Shown(), "\n======================================\nError Occur: bad value");
}

TEST_F(TestingAdsTest, ADebugLineShowsOnThePanelThoughTheTerminalLeavesItOut) {
    Panel();
    // Guards the premise: were the console level Debug, the line would reach the terminal too and
    // the test would prove nothing about the difference.
    ASSERT_EQ(engine::Log::ConsoleLevel(), engine::LogType::Info);
    const std::string call =
        "SimMediationSdk: {\"frame\":3,\"service\":\"MediationSdk\",\"call\":\"ShowInterstitial\"}";
    engine::Log::Debug(call);
    EXPECT_EQ(Shown(), std::string(TestingAds::kLogSeparator) + call);
}

TEST_F(TestingAdsTest, TheMirrorRunsExactlyWhileThePanelIsEnabled) {
    // Counts are compared with this starting value because other listeners may already be
    // subscribed.
    const std::size_t before = engine::Log::MessageReceived().Count();
    TestingAds& panel = Panel();
    EXPECT_EQ(engine::Log::MessageReceived().Count(), before + 1);

    panel.SetEnabled(false);
    engine::Log::Info("while disabled");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(engine::Log::MessageReceived().Count(), before);

    // Enabled again, twice over: one subscription, one update per line.
    panel.SetEnabled(true);
    // Switching the object off and on is a second route through disabling and enabling; a missed
    // unsubscribe would leave the count at before + 2.
    panel.gameObject().SetActive(false);
    panel.gameObject().SetActive(true);
    EXPECT_EQ(engine::Log::MessageReceived().Count(), before + 1);
    engine::Log::Info("enabled again");
    EXPECT_EQ(Shown(), std::string(TestingAds::kLogSeparator) + "enabled again");

    engine().Destroy(panel.gameObject());
    Frame();
    EXPECT_EQ(engine::Log::MessageReceived().Count(), before);
}

TEST_F(TestingAdsTest, WithoutItsTextThePanelMirrorsNothing) {
    TestingAds& withNone = Panel(false);
    engine::Log::Info("no view");
    EXPECT_FALSE(withNone.debugText);

    // A view destroyed under the panel is the same as none.
    Panel();
    engine().Destroy(text->gameObject());
    // Logged right after the destroy, before a frame has run, so the panel meets a view that is on
    // its way out.
    engine::Log::Info("view gone");
    Frame();
    EXPECT_FALSE(text);
}

TEST_F(TestingAdsTest, TheViewStaysBoundedOverALongRunAndCutsWholeCharacters) {
    Panel();
    const std::size_t separator = std::string(TestingAds::kLogSeparator).size();
    std::size_t longest = 0;
    for (int i = 0; i < 5000; ++i) {
        // Message i carries i filler characters, so the text keeps growing: the last one is 9 +
        // 4999 = 5008 bytes long.
        engine::Log::Info("line " + std::to_string(i) +
                          std::string(static_cast<std::size_t>(i), 'x'));
        longest = std::max(longest, Shown().size());
    }
    // The 3 extra bytes are the "..." that marks a cut message.
    EXPECT_LE(longest, separator + TestingAds::kMaxShownBytes + 3);
    EXPECT_EQ(Shown().substr(separator, 10), "line 4999x");
    EXPECT_EQ(Shown().substr(Shown().size() - 3), "...");

    // Two-byte characters across the cut: the cut falls between two of them.
    std::string accents;
    for (std::size_t i = 0; i < TestingAds::kMaxShownBytes; ++i) {
        accents += "\xC3\xA9";
    }
    // The single "a" shifts the two-byte characters to odd offsets. A whole cut therefore leaves 1
    // + 2n bytes, an odd size, ending in 0xA9, the second byte of a pair; a split character would
    // end in 0xC3.
    engine::Log::Info("a" + accents);
    const std::string body = Shown().substr(separator, Shown().size() - separator - 3);
    EXPECT_LE(body.size(), TestingAds::kMaxShownBytes);
    EXPECT_EQ(body.size() % 2, 1u);
    EXPECT_EQ(static_cast<unsigned char>(body.back()), 0xA9);
}

TEST_F(TestingAdsTest, ALineFromAnotherThreadReachesTheViewOnTheMainThread) {
    Panel();
    engine::Log::Info("from the main thread");
    std::thread writer([] { engine::Log::Info("from a worker"); });
    // Joining first guarantees that the worker's line has been logged, so the unchanged view below
    // shows that the line waits for the next frame and is not merely late.
    writer.join();
    EXPECT_EQ(Shown(), std::string(TestingAds::kLogSeparator) + "from the main thread");
    Frame();
    EXPECT_EQ(Shown(), std::string(TestingAds::kLogSeparator) + "from a worker");
}

}  // namespace
