/*
 * Drives an ad controller against a fake mediation SDK and checks its start-up, the routing of its
 * requests and its tear-down by reading back the recorded SDK calls and log lines. The controller
 * subscribes to the SDK's answer and asks it to initialise; the formats start when a test fires
 * that answer, so a test can act before it, after it or without it. Tests compare ordered lists of
 * calls or lines as a whole, so an extra call fails them as surely as a missing one. The cases of
 * a table share one fixture object, so each case resets the statics, sets the unit ids again and
 * destroys its controller at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdBreak.h"
#include "ads/AdController.h"
#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"
#include "engine/GameObject.h"
#include "platform/DeviceInfo.h"
#include "prompts/InappReviewManager.h"

namespace {

using ads::AdController;
using ads::AdControllerProbe;
using platform::AdFormat;
using platform::AdInfoEvent;
using AdType = AdController::AdType;
using BannerAdTypes = AdController::BannerAdTypes;

constexpr const char* kKey = "k";
constexpr const char* kBannerUnit = "0123456789abcdef";
constexpr const char* kInterstitialUnit = "1123456789abcdef";
constexpr const char* kAppOpenUnit = "2123456789abcdef";
// The MREC view and the rewarded ad both use this id, so the unit in a recorded call does not tell
// them apart; the name of the call does.
constexpr const char* kSharedUnit = "0123456789abc";

// StartLines is compared with these texts character by character, so they must follow the
// controller's log exactly, down to the two spaces before the closing dashes of the MREC line.
const std::string kBannerInit = "-------- Initializing Banner ad --------";
const std::string kMRecInit = "-------- Initializing MRec Banner Ad  --------";
const std::string kAppOpenInit = "-------- Initializing App Open Ad --------";
const std::string kInterstitialInit = "-------- Initializing interstitial Ad --------";
const std::string kRewardedInit = "-------- Initializing Rewarded Ad --------";
const std::string kAddition = "(maxSdkInitializationAddition)";

// Needed again after ResetAllStatics in each case of a table, not just once per test, because the
// ids live in static state.
void SetAllUnits() {
    ads::AdsIds::Values ids;
    ids.SDKKey = kKey;
    ids.BannerAdUnitId = kBannerUnit;
    ids.InterstitialAdUnitId = kInterstitialUnit;
    ids.AppOpenAdUnitId_MAX = kAppOpenUnit;
    ids.MRECBannerAdUnitId = kSharedUnit;
    ids.RewardedAdUnitId = kSharedUnit;
    ads::AdsIds::Set(ids);
}

/// Notes the end of the SDK-initialised handler in the log, so its place shows in the order.
void NoteAddition() {
    engine::Log::Info(kAddition);
}

// Adds the launch sequence and two filters over the recorded calls and log to the shared
// controller fixture. The filters read the records from the last Clear onwards, so where a test
// clears them decides what it checks.
class StartupTest : public testing_support::AdControllerTest {
  protected:
    // The ids are in place before a test body can create a controller.
    StartupTest() { SetAllUnits(); }

    /// The controller's start-up on the fakes, with the SDK's answer when `sdkAnswers`.
    AdController& Started(bool sdkAnswers = true) {
        // The answer can be fired only after StartAdController, which is what subscribes to it.
        // With `sdkAnswers` false the controller stays in the state between the request and the
        // answer, and the test may fire the answer later.
        AdController& c = Create();
        c.StartAdController();
        if (sdkAnswers) {
            mediation.FireSdkInitialized();
        }
        // Start-up makes calls and writes lines of its own, such as InitializeSdk and the first
        // loads. Dropping them here means a later count of 0 or 1 speaks only of what the test
        // did.
        mediation.calls.Clear();
        log_.Clear();
        return c;
    }

    /// The SDK calls that show, hide or load something, in order.
    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        for (const fakes::RecordedCall& call : mediation.calls.Calls()) {
            // rfind with position 0 matches only at the start of the name, so this is a prefix
            // test: "ShowBanner" passes, while "CreateBanner" and "SetSdkKey" are left out.
            if (call.op.rfind("Show", 0) == 0 || call.op.rfind("Hide", 0) == 0 ||
                call.op.rfind("Load", 0) == 0) {
                // The filter looks at the bare name, but the result holds the whole line with its
                // arguments, so the tests also check the unit and the placement.
                out.push_back(call.Line());
            }
        }
        return out;
    }

    /// The log lines that start a format, and the addition's note.
    std::vector<std::string> StartLines() const {
        std::vector<std::string> out;
        for (const std::string& line : log_.Texts()) {
            // The format lines are found by a word they share, the other two by their whole text.
            // Unrelated lines between them do not disturb the order that is compared.
            if (line.find("Initializing") != std::string::npos || line == kAddition ||
                line == "MAX SDK Initialized") {
                out.push_back(line);
            }
        }
        return out;
    }
};

// --- Start-up ---------------------------------------------------------------------------------

TEST_F(StartupTest, StartUpStartsTheSdkAndThenTheFormatsInTheOrderOfTheLaunch) {
    struct Case {
        const char* name;
        // The stored launch flag before the start; none means the key is missing, as on a fresh
        // install.
        std::optional<int> appOpenSplash;
        bool showOnSplash;
        std::vector<std::string> order;
    };
    // The two orders differ in the place of the app-open format. Without the flag it starts last
    // of the five; with 1 stored it moves up to third, ahead of the interstitial. The addition
    // comes after the formats in both.
    const Case cases[] = {
        {"first launch ever",
         std::nullopt,
         false,
         {"MAX SDK Initialized", kBannerInit, kMRecInit, kInterstitialInit, kRewardedInit,
          kAppOpenInit, kAddition}},
        {"a later launch",
         1,
         true,
         {"MAX SDK Initialized", kBannerInit, kMRecInit, kAppOpenInit, kInterstitialInit,
          kRewardedInit, kAddition}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetAllStatics();
        SetAllUnits();
        // StartAdController itself stores 1 under this key, so a value left by an earlier case
        // would turn a first launch into a later one.
        prefs.DeleteKey("AppOpenSplash");
        if (k.appOpenSplash) {
            prefs.SetInt("AppOpenSplash", *k.appOpenSplash);
        }
        // Subscribed before the start, without a controller, since the subscription is static. Its
        // line then marks the end of the SDK-initialised handler.
        AdController::SubscribeMaxSdkInitializationAddition(
            AdController::maxSDKInitializationAddition::From<&NoteAddition>());
        AdController& c = Create();
        // The list of calls is compared exactly below, so anything recorded while the controller
        // was created has to go first.
        mediation.calls.Clear();
        log_.Clear();

        c.StartAdController();

        // The order matters: the controller listens before it asks the SDK to initialise, so an
        // answer that came at once would still be heard.
        EXPECT_EQ(
            mediation.calls.Lines(),
            (std::vector<std::string>{"SubscribeSdkInitialized()",
                                      std::string("SetSdkKey(") + kKey + ")", "InitializeSdk()"}));
        // The flag is written by now in both cases, yet ShowOnSplash must reflect the value from
        // before the start. On the first launch the key reads 1 while ShowOnSplash is false. The
        // default of 0 makes a key that was never written fail here.
        EXPECT_EQ(prefs.GetInt("AppOpenSplash", 0), 1);
        EXPECT_EQ(AdControllerProbe::ShowOnSplash(c), k.showOnSplash);
        EXPECT_EQ(device.ScreenSleepTimeout(), platform::DeviceInfo::kNeverSleep);
        ASSERT_TRUE(c.iapInstance);
        EXPECT_EQ(&c.iapInstance->gameObject(), &c.gameObject());
        // Nothing starts before the SDK says it is ready.
        EXPECT_FALSE(c.isSdkInitialized);
        EXPECT_TRUE(StartLines().empty());
        // A request made too early is refused with a log line. It must not start a load either,
        // which the empty list below checks.
        c.ShowAd(AdType::INTERSTITIAL, "LevelComplete");
        // Not even a load can start yet.
        EXPECT_TRUE(Requests().empty()) << testing::PrintToString(Requests());
        EXPECT_TRUE(log_.Contains("Interstitial Ad is not ready yet"));
        log_.Clear();

        mediation.FireSdkInitialized();

        EXPECT_TRUE(c.isSdkInitialized);
        // The log was cleared before the answer, so the list covers the handler alone, from its
        // first line to the addition's note.
        EXPECT_EQ(StartLines(), k.order);
        // Each full-screen format asked for its first ad; the views were created.
        EXPECT_EQ(mediation.calls.Count("CreateBanner"), 1);
        EXPECT_EQ(mediation.calls.Count("CreateMRec"), 1);
        EXPECT_EQ(mediation.calls.Count("LoadInterstitial"), 1);
        EXPECT_EQ(mediation.calls.Count("LoadRewardedAd"), 1);
        EXPECT_EQ(mediation.calls.Count("LoadAppOpenAd"), 1);
        engine().Destroy(c.gameObject());
        Frame();
        AdController::ResetStatics();
    }
}

TEST_F(StartupTest, StartUpRunsOnceAndKeepsAReviewComponentAlreadyThere) {
    AdController& c = Create();
    // Added before the start, so the controller has to find this component and use it instead of
    // adding a second one.
    auto& own = c.gameObject().AddComponent<prompts::InappReviewManager>();
    mediation.calls.Clear();

    c.StartAdController();
    // The second call must change nothing: a repeated start would subscribe twice and every later
    // SDK event would be handled twice.
    c.StartAdController();
    EXPECT_EQ(c.iapInstance.Get(), &own);
    int reviews = 0;
    for (const auto& component : c.gameObject().components()) {
        // Each comparison adds 1 for a review component and 0 for any other, so the sum is the
        // number of review components on the object.
        reviews += dynamic_cast<prompts::InappReviewManager*>(component.get()) != nullptr;
    }
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(mediation.calls.Count("InitializeSdk"), 1);
    EXPECT_EQ(mediation.SdkInitializedSubscriberCount(), 1);

    mediation.FireSdkInitialized();
    // One set of handlers: one answer is heard once.
    EXPECT_EQ(mediation.SubscriberCount(AdFormat::Interstitial, AdInfoEvent::Loaded), 1);
    EXPECT_EQ(mediation.RewardReceivedSubscriberCount(), 1);
}

TEST_F(StartupTest, WithoutTheSdksAnswerNothingLoadsAndRequestsAreRefused) {
    AdController& c = Started(/*sdkAnswers=*/false);
    // 240 frames of half a second, two minutes of game time, in which a delayed retry would show
    // up as a load or a second InitializeSdk.
    RunFor(120.0, 0.5);
    c.ShowAd(AdType::INTERSTITIAL, "LevelComplete");
    c.ShowAd(AdType::REWARDED, "Reward");
    c.ShowBannerAd(BannerAdTypes::BANNER, false);

    EXPECT_EQ(mediation.calls.Count("LoadInterstitial"), 0);
    EXPECT_EQ(mediation.calls.Count("LoadRewardedAd"), 0);
    EXPECT_EQ(mediation.calls.Count("ShowInterstitial"), 0);
    EXPECT_EQ(mediation.calls.Count("ShowRewardedAd"), 0);
    EXPECT_EQ(log_.Count("-------- Interstitial Ad is not ready yet --------"), 1);
    EXPECT_EQ(log_.Count("-------- Rewarded Ad is not ready yet --------"), 1);
    // Two full-screen requests and a banner request were made, but a single alert is expected for
    // all of them.
    EXPECT_EQ(alerts.calls.Count("ShowAlert"), 1);
    // Started cleared the record after the first InitializeSdk, so 0 here means that none
    // followed.
    EXPECT_EQ(mediation.calls.Count("InitializeSdk"), 0) << "no second attempt";
}

// The controller has to remember the latest wish for the banner until the SDK answers. In the
// table the last show or hide wins: show, hide, show ends visible, while show, hide does not. Two
// shows still give a single SDK call.
TEST_F(StartupTest, BannerAskedForBeforeTheSdkIsReadyShowsOnceItIsUnlessHiddenMeanwhile) {
    // What the menu and the rest of the game ask for before the SDK's answer.
    enum class Step { ShowBanner, ShowAdaptive, Hide, AdsOff };
    struct Case {
        const char* name;
        std::vector<Step> before;
        bool shown;
    };
    const Case cases[] = {
        {"a show", {Step::ShowBanner}, true},
        {"an adaptive show", {Step::ShowAdaptive}, true},
        {"two shows", {Step::ShowBanner, Step::ShowBanner}, true},
        {"a show, then a hide", {Step::ShowBanner, Step::Hide}, false},
        {"a show, a hide and a show", {Step::ShowBanner, Step::Hide, Step::ShowBanner}, true},
        {"a show, then ads switched off", {Step::ShowBanner, Step::AdsOff}, false},
        {"nothing", {}, false},
    };
    const std::string showCall = std::string("ShowBanner(") + kBannerUnit + ")";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetAllStatics();
        SetAllUnits();
        prefs.SetInt("ADS_KEY", 1);
        AdController& c = Started(/*sdkAnswers=*/false);
        for (const Step step : k.before) {
            switch (step) {
                case Step::ShowBanner:
                    c.ShowBannerAd(BannerAdTypes::BANNER, false);
                    break;
                case Step::ShowAdaptive:
                    c.ShowBannerAd(BannerAdTypes::ADAPTIVE, false);
                    break;
                case Step::Hide:
                    c.HideBannerAd(BannerAdTypes::BANNER);
                    break;
                case Step::AdsOff:
                    // Only the preference changes and the controller is not told, so the
                    // remembered show has to meet the switch as it stands once the SDK answers.
                    prefs.SetInt("ADS_KEY", 0);
                    break;
            }
        }
        // The banner does not exist yet: nothing can be shown before the SDK's answer.
        EXPECT_EQ(mediation.calls.Count("ShowBanner"), 0);

        mediation.FireSdkInitialized();
        // Ten frames after the answer, so that a show made late or made twice is counted too.
        RunFor(1.0, 0.1);

        const std::vector<std::string> lines = mediation.calls.Lines();
        // The banner must be created before it is shown. If the create call is missing, find
        // returns the end, which is not before the show, so the comparison below fails as it
        // should.
        const auto created = std::find(lines.begin(), lines.end(),
                                       std::string("CreateBanner(") + kBannerUnit + ", TopLeft)");
        const auto shown = std::find(lines.begin(), lines.end(), showCall);
        if (k.shown) {
            EXPECT_EQ(mediation.calls.Count("ShowBanner"), 1);
            EXPECT_TRUE(created < shown) << testing::PrintToString(lines);
        } else {
            EXPECT_EQ(mediation.calls.Count("ShowBanner"), 0) << testing::PrintToString(lines);
        }
        // A show after the start goes straight to the SDK, once.
        prefs.SetInt("ADS_KEY", 1);
        // Brings the cases to the same hidden state, whether or not the banner was shown, and the
        // record is cleared so that this hide is not among the requests checked next.
        c.HideBannerAd(BannerAdTypes::BANNER);
        mediation.calls.Clear();
        c.ShowBannerAd(BannerAdTypes::BANNER, false);
        EXPECT_EQ(Requests(), std::vector<std::string>{showCall});
        engine().Destroy(c.gameObject());
        Frame();
    }
}

// --- Routing ----------------------------------------------------------------------------------

TEST_F(StartupTest, FullScreenRequestsGoToTheirFormatAndOnlyRewardedIgnoresTheAdsSwitch) {
    struct Case {
        AdType type;
        bool adsOn;
        /// The SDK call of ShowAd and of LoadAd; empty when the request goes nowhere.
        std::string show;
        std::string load;
    };
    const std::string inter = kInterstitialUnit;
    const std::string rewarded = kSharedUnit;
    const std::string showInter = "ShowInterstitial(" + inter + ", Placement, none)";
    const std::string showRewarded = "ShowRewardedAd(" + rewarded + ", Placement, none)";
    const std::string loadInter = "LoadInterstitial(" + inter + ")";
    const std::string loadRewarded = "LoadRewardedAd(" + rewarded + ")";
    // STATIC shares the interstitial's calls and REWARDED_INTERSTITIAL the rewarded ad's. The
    // app-open types, the limited interstitial and NO_AD lead to no call even with ads on. With
    // ads off the two rewarded types still go through.
    const Case cases[] = {
        {AdType::STATIC, true, showInter, loadInter},
        {AdType::INTERSTITIAL, true, showInter, loadInter},
        {AdType::REWARDED, true, showRewarded, loadRewarded},
        {AdType::REWARDED_INTERSTITIAL, true, showRewarded, loadRewarded},
        {AdType::NO_AD, true, "", ""},
        {AdType::OPEN_AD, true, "", ""},
        {AdType::OPEN_AD_MAX, true, "", ""},
        {AdType::INTERSTITIAL_LIMITED, true, "", ""},
        {AdType::STATIC, false, "", ""},
        {AdType::INTERSTITIAL, false, "", ""},
        {AdType::REWARDED, false, showRewarded, loadRewarded},
        {AdType::REWARDED_INTERSTITIAL, false, showRewarded, loadRewarded},
        {AdType::OPEN_AD_MAX, false, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(k.type) << ", ads "
                                        << (k.adsOn ? "on" : "off"));
        ResetAllStatics();
        SetAllUnits();
        // Ads are on during start-up in every case and the case's own setting comes later, so the
        // test shows that the switch is read at the time of the request.
        prefs.SetInt("ADS_KEY", 1);
        AdController& c = Started();
        // Both ads loaded and paced out, so a routed show reaches the SDK.
        mediation.FireLoaded(AdFormat::Interstitial, kInterstitialUnit);
        mediation.FireLoaded(AdFormat::Rewarded, kSharedUnit);
        // The loaded event and the SDK's readiness are separate in the fake: one runs the
        // controller's handlers, the other sets the fake's ready state. Both are set here for each
        // format.
        mediation.SetReady(AdFormat::Interstitial, true);
        mediation.SetReady(AdFormat::Rewarded, true);
        RunFor(2.5, 0.25);
        prefs.SetInt("ADS_KEY", k.adsOn ? 1 : 0);
        mediation.calls.Clear();
        log_.Clear();

        // An ad is already loaded at this point, and the load request is still expected to reach
        // the SDK. The show that follows must go through as well, without a further load beside
        // it.
        c.LoadAd(k.type);
        EXPECT_EQ(Requests(),
                  k.load.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.load});
        mediation.calls.Clear();
        c.ShowAd(k.type, "Placement");
        EXPECT_EQ(Requests(),
                  k.show.empty() ? std::vector<std::string>{} : std::vector<std::string>{k.show});
        // The log was cleared before LoadAd, so a request that leads nowhere must stay silent for
        // both the load and the show.
        if (k.show.empty()) {
            EXPECT_TRUE(log_.Texts().empty()) << testing::PrintToString(log_.Texts());
        }
        engine().Destroy(c.gameObject());
        Frame();
    }
}

TEST_F(StartupTest, ViewRequestsGoToTheirViewAndOnlyShowingWaitsForTheAdsSwitch) {
    struct Case {
        BannerAdTypes type;
        bool adsOn;
        std::string show;
        std::string hide;
    };
    const std::string banner = kBannerUnit;
    const std::string mrec = kSharedUnit;
    // Turning ads off removes the show but keeps the hide, so a view already on screen can still
    // be taken down. ADAPTIVE uses the banner's calls, NATIVE the MREC's, and IDLE_NATIVE has
    // none.
    const Case cases[] = {
        {BannerAdTypes::BANNER, true, "ShowBanner(" + banner + ")", "HideBanner(" + banner + ")"},
        {BannerAdTypes::ADAPTIVE, true, "ShowBanner(" + banner + ")", "HideBanner(" + banner + ")"},
        {BannerAdTypes::NATIVE, true, "ShowMRec(" + mrec + ")", "HideMRec(" + mrec + ")"},
        {BannerAdTypes::IDLE_NATIVE, true, "", ""},
        {BannerAdTypes::BANNER, false, "", "HideBanner(" + banner + ")"},
        {BannerAdTypes::NATIVE, false, "", "HideMRec(" + mrec + ")"},
        {BannerAdTypes::IDLE_NATIVE, false, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << static_cast<int>(k.type) << ", ads "
                                        << (k.adsOn ? "on" : "off"));
        ResetAllStatics();
        SetAllUnits();
        prefs.SetInt("ADS_KEY", 1);
        AdController& c = Started();
        prefs.SetInt("ADS_KEY", k.adsOn ? 1 : 0);
        // An empty text in the table means no call at all, so it becomes an empty list and not a
        // list holding one empty line.
        const auto expect = [](const std::string& call) {
            return call.empty() ? std::vector<std::string>{} : std::vector<std::string>{call};
        };
        // Both ways of removing a view must give the same hide call. The second pass shows the
        // view again first, so it also proves that a hidden view can come back.
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(destroy ? "DestroyBannerAd" : "HideBannerAd");
            mediation.calls.Clear();
            log_.Clear();
            // The flag is true here and false in the last show below; the same SDK call is
            // expected for either value.
            c.ShowBannerAd(k.type, true);
            EXPECT_EQ(Requests(), expect(k.show));
            mediation.calls.Clear();
            destroy ? c.DestroyBannerAd(k.type) : c.HideBannerAd(k.type);
            EXPECT_EQ(Requests(), expect(k.hide));
            if (k.type == BannerAdTypes::IDLE_NATIVE) {
                EXPECT_TRUE(log_.Texts().empty());
            }
        }
        // The view is only hidden: showing it again puts up the same one.
        if (k.adsOn && !k.show.empty()) {
            mediation.calls.Clear();
            c.ShowBannerAd(k.type, false);
            EXPECT_EQ(Requests(), expect(k.show));
        }
        // Counts from the last Clear. Where the view was shown again this covers that show, which
        // must not create the view anew; otherwise it covers the last removal.
        EXPECT_EQ(mediation.calls.Count("CreateBanner") + mediation.calls.Count("CreateMRec"), 0);
        engine().Destroy(c.gameObject());
        Frame();
    }
}

TEST_F(StartupTest, RatePromptHidesTheMRecAndAsksForTheDialogOnlyUntilTheUserHasRated) {
    struct Case {
        const char* name;
        std::optional<int> rateKey;
        bool prompts;
    };
    // A missing key prompts, while a stored 0 and a stored 2 both do not, so a test for zero alone
    // would give the wrong result for the last case.
    const Case cases[] = {
        {"never rated", std::nullopt, true},
        {"rated", 0, false},
        {"any value but 1", 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetAllStatics();
        SetAllUnits();
        prefs.DeleteKey("RATE_KEY");
        if (k.rateKey) {
            prefs.SetInt("RATE_KEY", *k.rateKey);
        }
        AdController& c = Started();
        int dialogs = 0;
        // Kept in a variable so that the same handler can be unsubscribed below. It holds a
        // reference to `dialogs`, which ends with this pass of the loop, so it must not stay
        // subscribed beyond it.
        const auto dialog = AdController::reviewDialog::Lambda([&dialogs] { ++dialogs; });
        AdController::SubscribeReviewDialogMethod(dialog);

        // Both values of the argument are tried, and each call is expected to prompt: 2 dialogs
        // and 2 MREC hides. An earlier prompt does not block the next one.
        c.PromptRateMenu(false);
        c.PromptRateMenu(true);

        EXPECT_EQ(dialogs, k.prompts ? 2 : 0);
        EXPECT_EQ(mediation.calls.Count("HideMRec"), k.prompts ? 2 : 0);
        AdController::UnsubscribeReviewDialogMethod(dialog);
        engine().Destroy(c.gameObject());
        Frame();
    }
}

// --- The ad break -----------------------------------------------------------------------------

TEST_F(StartupTest, LevelCompleteAdBreakAsksForTheInterstitialOfItsPlacement) {
    ads::RequestLevelCompleteAd();  // no controller: skipped without a line
    EXPECT_TRUE(log_.Errors().empty());

    // The break takes no controller as an argument, so the one created here is not handed to it.
    Started();
    mediation.FireLoaded(AdFormat::Interstitial, kInterstitialUnit);
    mediation.SetReady(AdFormat::Interstitial, true);
    // Lets the pause between ads pass; a show asked for too soon would be held back and the list
    // below would be empty.
    RunFor(1.5, 0.25);
    mediation.calls.Clear();

    ads::RequestLevelCompleteAd();
    EXPECT_EQ(mediation.calls.LinesOf("ShowInterstitial"),
              std::vector<std::string>{std::string("ShowInterstitial(") + kInterstitialUnit +
                                       ", LevelComplete, none)"});

    // With ads off for this user the break asks for nothing.
    mediation.FireHidden(AdFormat::Interstitial, kInterstitialUnit);
    // The first ad is closed and the pause is over again, with the SDK still reporting an ad as
    // ready. That leaves the ads switch as the reason for the empty list.
    RunFor(1.5, 0.25);
    prefs.SetInt("ADS_KEY", 0);
    mediation.calls.Clear();
    ads::RequestLevelCompleteAd();
    EXPECT_TRUE(Requests().empty());
}

// --- Tear-down --------------------------------------------------------------------------------

TEST_F(StartupTest, DestroyedControllerDetachesItsBannerInterstitialAndRewardedHandlers) {
    AdController& c = Started();
    for (const AdFormat format : {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                                  AdFormat::Rewarded, AdFormat::AppOpen}) {
        // Proves that handlers were attached at all; without this, the zeros after the tear-down
        // would say nothing.
        EXPECT_GT(mediation.TotalSubscriberCount(format), 0) << platform::ToString(format);
    }
    // Counted before the tear-down because the MREC and app-open handlers stay attached: their
    // numbers are compared with these and not with zero.
    const int mrec = mediation.TotalSubscriberCount(AdFormat::MRec);
    const int appOpen = mediation.TotalSubscriberCount(AdFormat::AppOpen);

    engine().Destroy(c.gameObject());
    Frame();

    EXPECT_EQ(mediation.TotalSubscriberCount(AdFormat::Banner), 0);
    EXPECT_EQ(mediation.TotalSubscriberCount(AdFormat::Interstitial), 0);
    EXPECT_EQ(mediation.TotalSubscriberCount(AdFormat::Rewarded), 0);
    EXPECT_EQ(mediation.TotalSubscriberCount(AdFormat::MRec), mrec);
    EXPECT_EQ(mediation.TotalSubscriberCount(AdFormat::AppOpen), appOpen);
    // What stays attached does nothing now.
    log_.Clear();
    // These events still reach handlers whose controller has been destroyed, so those handlers
    // must return without writing a line.
    mediation.FireLoaded(AdFormat::MRec, kSharedUnit);
    mediation.FireHidden(AdFormat::AppOpen, kAppOpenUnit);
    EXPECT_TRUE(log_.Texts().empty());
}

// A second controller removes itself while the first is running. Its tear-down must neither clear
// the shared instance nor detach the handlers of the first, which would leave the game without
// working ads.
TEST_F(StartupTest, CopyThatRemovesItselfTearsDownWithoutTouchingTheFirst) {
    Started();
    const int interstitial = mediation.TotalSubscriberCount(AdFormat::Interstitial);
    Create(true, "Second AdController");
    // Gives the copy's removal a frame to finish before the counts are compared.
    Frame();
    ASSERT_TRUE(AdController::instance);
    EXPECT_EQ(mediation.TotalSubscriberCount(AdFormat::Interstitial), interstitial);
    // The four banner handlers belong to the first controller. A lower number would mean the copy
    // detached some of them, a higher one that it left its own behind.
    EXPECT_EQ(mediation.TotalSubscriberCount(AdFormat::Banner), 4);
}

}  // namespace
