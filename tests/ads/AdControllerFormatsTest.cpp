// What every ad format does the same way, one table over the formats: attaching its handlers
// and loading at initialisation, staying off when it cannot start, readiness and availability,
// load retries with back-off, the analysis and revenue events, and the tear-down. Each row
// carries the format's own outcome where the formats differ: the rewarded ad does not ask the
// user's ads switch, app-open's back-off never starts over, app-open's and the MREC view's
// handlers stay attached for the run, the banner views send their analysis event per load.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"

namespace {

using adpolicy::AdConstants;
using ads::AdController;
using ads::AdControllerProbe;
using platform::AdFormat;
using platform::MediationError;
using platform::MediationErrorCode;

constexpr const char* kInterstitialUnit = "fedcba9876543210";
constexpr const char* kRewardedUnit = "0a1b2c3d4e5f6";
constexpr const char* kAppOpenUnit = "0123456789abcdef";
constexpr const char* kBannerUnit = "00112233445566";
constexpr const char* kMRecUnit = "0123456789abc";

class FormatsTest;

/// How the tests drive one format. A query or an action the format does not have is none.
struct Format {
    const char* name;
    AdFormat format;
    const char* unit;
    void (*initialise)(AdController&);
    /// The SDK calls that load and show an ad of the format (the MREC view loads by itself).
    const char* loadCall;
    const char* showCall;
    /// The game asks for the format on screen (the app-open ad: the app comes back).
    void (*request)(FormatsTest&, AdController&);
    /// The ad or the view goes away.
    void (*close)(FormatsTest&, AdController&);
    bool (*readyToLoad)(const AdController&);
    bool (*available)(const AdController&);
    bool (*inFlight)(const AdController&);
    /// Puts a load in flight.
    void (*startLoad)(AdController&);
    engine::DateTime (*pacingMark)(const AdController&);
    std::int32_t (*retryAttempt)(const AdController&);
    /// The delayed call that gives up a load whose answer is lost.
    const char* watchdog;
    /// The format's own switch of AdConstants.
    bool* formatSwitch;
    /// The seconds of AdConstants that pace its shows.
    int* pacing;
};

/// Every format's unit, a listener on every notification, and each format's SDK reports.
class FormatsTest : public testing_support::AdControllerTest {
  public:
    FormatsTest() { Fresh(); }

    /// Starts a case of a table afresh.
    void Fresh() {
        ResetAllStatics();
        SwitchAdsOn();
        SetUnits();
        listener.calls.clear();
        ListenToEverything();
    }

    static void SetUnits() {
        ads::AdsIds::Values ids;
        ids.InterstitialAdUnitId = kInterstitialUnit;
        ids.RewardedAdUnitId = kRewardedUnit;
        ids.AppOpenAdUnitId_MAX = kAppOpenUnit;
        ids.BannerAdUnitId = kBannerUnit;
        ids.MRECBannerAdUnitId = kMRecUnit;
        ads::AdsIds::Set(ids);
    }

    /// Started and initialised; the banner asks for its first load at once, as the other
    /// formats do.
    AdController& Initialised(const Format& f) {
        AdController& c = Started();
        c.showBannerOnIntialization = true;
        f.initialise(c);
        return c;
    }

    /// Initialised, its first load answered by an ad ready to show, and the pacing from the
    /// initialisation over; the SDK calls and the log so far are cleared.
    AdController& Loaded(const Format& f) {
        AdController& c = Initialised(f);
        LoadSucceeds(f);
        RunFor(std::max(AdConstants::adDelay, AdConstants::AdDelayReward) + 0.5);
        mediation.calls.Clear();
        log_.Clear();
        return c;
    }

    void LoadSucceeds(const Format& f) {
        mediation.SetReady(f.format, true);
        mediation.FireLoaded(f.format, f.unit);
    }
    void LoadFails(const Format& f, MediationErrorCode code = MediationErrorCode::NoFill) {
        mediation.FireLoadFailed(f.format, f.unit, MediationError{code, "no fill"});
    }
    /// The ad on screen closes; the SDK has none ready until the next load answers.
    void Close(const Format& f) {
        mediation.SetReady(f.format, false);
        mediation.FireHidden(f.format, f.unit);
    }
    /// The SDK has an ad of the format ready, or not.
    void SetReady(const Format& f, bool ready) { mediation.SetReady(f.format, ready); }
    /// The user's ads switch on ("ADS_KEY" 1).
    void SwitchAdsOn() { prefs.SetInt("ADS_KEY", 1); }
    /// The user earns the reward of the rewarded ad on screen.
    void Reward() { mediation.FireRewardReceived(kRewardedUnit, platform::AdReward{"coins", 10}); }
    void BackgroundAndBack() {
        engine().SetApplicationPaused(true);
        engine().SetApplicationPaused(false);
    }

    int Loads(const Format& f) const { return mediation.calls.Count(f.loadCall); }
    /// Runs frames for `seconds` of game time and returns the loads made meanwhile.
    int LoadsWithin(const Format& f, double seconds) {
        const int before = Loads(f);
        RunFor(seconds, 0.05);
        return Loads(f) - before;
    }
};

const Format kInterstitial{
    "interstitial",
    AdFormat::Interstitial,
    kInterstitialUnit,
    AdControllerProbe::InitializeInterstitialAds,
    "LoadInterstitial",
    "ShowInterstitial",
    [](FormatsTest&, AdController& c) { AdControllerProbe::ShowInterstitial(c, "LevelComplete"); },
    [](FormatsTest& t, AdController&) { t.Close(kInterstitial); },
    [](const AdController& c) { return c.IsInterstitialReadyToLoad(); },
    [](const AdController& c) { return c.IsInterstitialAdAvailable(); },
    AdControllerProbe::InterstitialInFlight,
    AdControllerProbe::LoadInterstitial,
    [](const AdController& c) { return c.currentTime_Interstitial; },
    [](const AdController& c) { return c.interstitialRetryAttempt; },
    "resetInterstitialAdisbeingLoaded",
    &AdConstants::showInterstitialAd,
    &AdConstants::adDelay,
};

const Format kRewarded{
    "rewarded",
    AdFormat::Rewarded,
    kRewardedUnit,
    AdControllerProbe::InitializeRewardedAds,
    "LoadRewardedAd",
    "ShowRewardedAd",
    [](FormatsTest&, AdController& c) { AdControllerProbe::ShowRewardedAd(c, "DoubleCoins"); },
    [](FormatsTest& t, AdController&) { t.Close(kRewarded); },
    [](const AdController& c) { return c.IsRewardedAdReadyToLoad(); },
    [](const AdController& c) { return c.IsRewardedAdAvailable(); },
    AdControllerProbe::RewardedLoadInFlight,
    AdControllerProbe::LoadRewardedAd,
    AdControllerProbe::RewardedPacingMark,
    AdControllerProbe::RewardedRetryAttempt,
    "resetRewardedAdisbeingLoaded",
    &AdConstants::showRewardedAd,
    &AdConstants::AdDelayReward,
};

const Format kAppOpen{
    "app-open",
    AdFormat::AppOpen,
    kAppOpenUnit,
    AdControllerProbe::InitializeAppOpenAds,
    "LoadAppOpenAd",
    "ShowAppOpenAd",
    [](FormatsTest& t, AdController&) { t.BackgroundAndBack(); },
    [](FormatsTest& t, AdController&) { t.Close(kAppOpen); },
    [](const AdController& c) { return c.IsAppOpenAdReadyToLoad(); },
    [](const AdController& c) { return c.IsAppOpenAdAvailable(); },
    AdControllerProbe::AppOpenInFlight,
    [](AdController& c) { AdControllerProbe::SetAppOpenInFlight(c, true); },
    AdControllerProbe::AppOpenPacingMark,
    AdControllerProbe::AppOpenRetryAttempt,
    "resetAppOpenAdisbeingLoaded",
    &AdConstants::showApplovinAppOpen,
    &AdConstants::adDelay,
};

const Format kBanner{
    "banner",
    AdFormat::Banner,
    kBannerUnit,
    AdControllerProbe::InitializeBannerAds,
    "LoadBanner",
    "ShowBanner",
    [](FormatsTest&, AdController& c) {
        c.ShowBannerAd(AdController::BannerAdTypes::BANNER, false);
    },
    [](FormatsTest&, AdController& c) { AdControllerProbe::HideBanner(c); },
    [](const AdController& c) { return c.IsBannerAdReadyToLoad(); },
    [](const AdController& c) { return c.IsBannerAdAvailable(); },
    AdControllerProbe::BannerInFlight,
    nullptr,
    nullptr,
    AdControllerProbe::BannerRetryAttempt,
    nullptr,
    &AdConstants::showBannerAd,
    nullptr,
};

const Format kMRec{
    "MREC",
    AdFormat::MRec,
    kMRecUnit,
    AdControllerProbe::InitializeMRecAds,
    nullptr,
    "ShowMRec",
    [](FormatsTest&, AdController& c) {
        c.ShowBannerAd(AdController::BannerAdTypes::NATIVE, false);
    },
    [](FormatsTest&, AdController& c) { AdControllerProbe::HideMRec(c); },
    [](const AdController& c) { return c.IsMRecBannerAdReadToLoad(); },
    [](const AdController& c) { return c.IsMRecBannerAdAvailable(); },
    AdControllerProbe::MRecInFlight,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    &AdConstants::showNativeBannerAd,
    nullptr,
};

// --- Initialisation ---------------------------------------------------------------------------

struct InitCase {
    const Format& f;
    /// The SDK calls of the initialisation, in order: the subscriptions come first.
    std::vector<std::string> calls;
    std::vector<std::string> lines;
    /// A load is in flight: the MREC view loads by itself.
    bool loads;
    /// The first load's answer is logged so; none: not followed here.
    const char* loadedLine;
};

TEST_F(FormatsTest, InitialisationStartsPacingAttachesTheHandlersAndLoads) {
    const std::string i = kInterstitialUnit;
    const std::string r = kRewardedUnit;
    const std::string a = kAppOpenUnit;
    const std::string b = kBannerUnit;
    const std::string m = kMRecUnit;
    const InitCase cases[] = {
        {kInterstitial,
         {"SubscribeAdInfoEvent(Interstitial, Loaded)", "SubscribeLoadFailed(Interstitial)",
          "SubscribeDisplayFailed(Interstitial)", "SubscribeAdInfoEvent(Interstitial, Hidden)",
          "SubscribeAdInfoEvent(Interstitial, RevenuePaid)", "LoadInterstitial(" + i + ")"},
         {"-------- Initializing interstitial Ad --------"},
         true,
         "-------- Interstitial loaded --------"},
        {kRewarded,
         {"SubscribeAdInfoEvent(Rewarded, Loaded)", "SubscribeLoadFailed(Rewarded)",
          "SubscribeDisplayFailed(Rewarded)", "SubscribeAdInfoEvent(Rewarded, Displayed)",
          "SubscribeAdInfoEvent(Rewarded, Clicked)", "SubscribeAdInfoEvent(Rewarded, Hidden)",
          "SubscribeRewardReceived()", "SubscribeAdInfoEvent(Rewarded, RevenuePaid)",
          "LoadRewardedAd(" + r + ")"},
         {"-------- Initializing Rewarded Ad --------"},
         true,
         "-------- Rewarded ad loaded --------"},
        {kAppOpen,
         {"SubscribeAdInfoEvent(AppOpen, Hidden)", "SubscribeAdInfoEvent(AppOpen, Loaded)",
          "SubscribeLoadFailed(AppOpen)", "SubscribeDisplayFailed(AppOpen)",
          "SubscribeAdInfoEvent(AppOpen, RevenuePaid)", "LoadAppOpenAd(" + a + ")"},
         {"-------- Initializing App Open Ad --------"},
         true,
         "=============> Loaded App Open Ads <==============="},
        // The banner's handlers are attached before the banner is created; its first load is
        // also its first show, so it is not followed here.
        {kBanner,
         {"SubscribeAdInfoEvent(Banner, Loaded)", "SubscribeLoadFailed(Banner)",
          "SubscribeAdInfoEvent(Banner, Clicked)", "SubscribeAdInfoEvent(Banner, RevenuePaid)",
          "SetBannerWidth(" + b + ", 320)", "CreateBanner(" + b + ", TopLeft)",
          "LoadBanner(" + b + ")"},
         {"-------- Initializing Banner ad --------", "-------- Loading Banner ad --------"},
         true,
         nullptr},
        {kMRec,
         {"SubscribeAdInfoEvent(MRec, Loaded)", "SubscribeLoadFailed(MRec)",
          "SubscribeAdInfoEvent(MRec, Clicked)", "SubscribeAdInfoEvent(MRec, RevenuePaid)",
          "CreateMRec(" + m + ", TopLeft)"},
         {"-------- Initializing MRec Banner Ad  --------"},
         false,
         nullptr},
    };
    for (const InitCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        Fresh();
        AdController& c = Started();
        RunFor(3.0);
        c.showBannerOnIntialization = true;
        k.f.initialise(c);
        EXPECT_EQ(mediation.calls.Lines(), k.calls);
        EXPECT_EQ(log_.Texts(), k.lines);
        if (k.f.pacingMark) {
            EXPECT_EQ(k.f.pacingMark(c), engine().time().Now());
        }
        // The first load is in flight until it is answered, like every later one, and given up
        // by the watchdog if its answer is lost.
        EXPECT_EQ(k.f.inFlight(c), k.loads);
        if (k.f.watchdog) {
            EXPECT_TRUE(c.IsInvoking(k.f.watchdog));
        }
        if (k.loadedLine) {
            LoadSucceeds(k.f);
            EXPECT_EQ(log_.Texts().back(), k.loadedLine);
            EXPECT_FALSE(k.f.inFlight(c));
            if (k.f.watchdog) {
                EXPECT_FALSE(c.IsInvoking(k.f.watchdog));
            }
        }
        Drop(c);
    }
}

// --- Conditions -------------------------------------------------------------------------------

enum class Condition {
    Met,
    NoAdUnit,
    AdsOffForThisUser,
    FormatSwitchedOff,
    SdkNotStarted,
    NoAdReadyInTheSdk,
    LoadInFlight,
};

const char* NameOf(Condition k) {
    switch (k) {
        case Condition::Met:
            return "every condition met";
        case Condition::NoAdUnit:
            return "no ad unit";
        case Condition::AdsOffForThisUser:
            return "ads off for this user";
        case Condition::FormatSwitchedOff:
            return "format switched off";
        case Condition::SdkNotStarted:
            return "SDK not started";
        case Condition::NoAdReadyInTheSdk:
            return "no ad ready in the SDK";
        case Condition::LoadInFlight:
            return "a load in flight";
    }
    return "";
}

void Arrange(FormatsTest& t, AdController& c, const Format& f, Condition k) {
    switch (k) {
        case Condition::Met:
            break;
        case Condition::NoAdUnit:
            ads::AdsIds::Clear();
            break;
        case Condition::AdsOffForThisUser:
            t.SwitchAdsOff();
            break;
        case Condition::FormatSwitchedOff:
            *f.formatSwitch = false;
            break;
        case Condition::SdkNotStarted:
            c.isSdkInitialized = false;
            break;
        case Condition::NoAdReadyInTheSdk:
            t.SetReady(f, false);
            break;
        case Condition::LoadInFlight:
            f.startLoad(c);
            break;
    }
}

struct OffAtStartCase {
    const Format& f;
    Condition condition;
    /// False: the format starts all the same.
    bool staysOff;
};

TEST_F(FormatsTest, FormatStaysOffWhenItIsNotReadyAtStart) {
    const OffAtStartCase cases[] = {
        {kInterstitial, Condition::NoAdUnit, true},
        {kInterstitial, Condition::AdsOffForThisUser, true},
        {kInterstitial, Condition::FormatSwitchedOff, true},
        {kInterstitial, Condition::SdkNotStarted, true},
        {kRewarded, Condition::NoAdUnit, true},
        // The player asks for rewarded ads: the user's ads switch does not stop them.
        {kRewarded, Condition::AdsOffForThisUser, false},
        {kRewarded, Condition::FormatSwitchedOff, true},
        {kRewarded, Condition::SdkNotStarted, true},
        {kAppOpen, Condition::NoAdUnit, true},
        {kAppOpen, Condition::AdsOffForThisUser, true},
        {kAppOpen, Condition::FormatSwitchedOff, true},
        {kAppOpen, Condition::SdkNotStarted, true},
        {kBanner, Condition::NoAdUnit, true},
        {kBanner, Condition::AdsOffForThisUser, true},
        {kBanner, Condition::FormatSwitchedOff, true},
        {kBanner, Condition::SdkNotStarted, true},
    };
    for (const OffAtStartCase& k : cases) {
        SCOPED_TRACE(std::string(k.f.name) + ", " + NameOf(k.condition));
        Fresh();
        AdController& c = Started();
        c.showBannerOnIntialization = true;
        Arrange(*this, c, k.f, k.condition);
        EXPECT_NE(k.f.readyToLoad(c), k.staysOff);
        k.f.initialise(c);
        if (k.staysOff) {
            EXPECT_TRUE(mediation.calls.Calls().empty());
            EXPECT_TRUE(log_.Texts().empty());
            EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), 0);
            if (k.f.pacingMark) {
                EXPECT_EQ(k.f.pacingMark(c), engine::DateTime::MinValue());
            }
        } else {
            EXPECT_GT(mediation.TotalSubscriberCount(k.f.format), 0);
            EXPECT_EQ(Loads(k.f), 1);
        }
        Drop(c);
    }
}

struct ReadinessCase {
    const Format& f;
    Condition condition;
    bool readyToLoad;
    bool available;
};

TEST_F(FormatsTest, ReadinessAndAvailabilityNeedEveryCondition) {
    const ReadinessCase cases[] = {
        {kInterstitial, Condition::Met, true, true},
        {kInterstitial, Condition::NoAdUnit, false, false},
        {kInterstitial, Condition::AdsOffForThisUser, false, false},
        {kInterstitial, Condition::FormatSwitchedOff, false, false},
        {kInterstitial, Condition::SdkNotStarted, false, false},
        {kInterstitial, Condition::NoAdReadyInTheSdk, true, false},
        {kInterstitial, Condition::LoadInFlight, false, true},
        {kRewarded, Condition::Met, true, true},
        {kRewarded, Condition::NoAdUnit, false, false},
        // The player asks for rewarded ads: the user's ads switch is not asked.
        {kRewarded, Condition::AdsOffForThisUser, true, true},
        {kRewarded, Condition::FormatSwitchedOff, false, false},
        {kRewarded, Condition::SdkNotStarted, false, false},
        {kRewarded, Condition::NoAdReadyInTheSdk, true, false},
        {kRewarded, Condition::LoadInFlight, false, true},
        {kAppOpen, Condition::Met, true, true},
        {kAppOpen, Condition::NoAdUnit, false, false},
        {kAppOpen, Condition::AdsOffForThisUser, false, false},
        {kAppOpen, Condition::FormatSwitchedOff, false, false},
        {kAppOpen, Condition::SdkNotStarted, false, false},
        {kAppOpen, Condition::NoAdReadyInTheSdk, true, false},
        {kAppOpen, Condition::LoadInFlight, false, true},
    };
    for (const ReadinessCase& k : cases) {
        SCOPED_TRACE(std::string(k.f.name) + ", " + NameOf(k.condition));
        Fresh();
        *k.f.pacing = 5;
        AdController& c = Initialised(k.f);
        LoadSucceeds(k.f);
        // Shows are paced from the initialisation; loads are not.
        RunFor(4.5);
        EXPECT_TRUE(k.f.readyToLoad(c));
        EXPECT_FALSE(k.f.available(c));
        RunFor(1.0);
        Arrange(*this, c, k.f, k.condition);
        EXPECT_EQ(k.f.readyToLoad(c), k.readyToLoad);
        EXPECT_EQ(k.f.available(c), k.available);
        Drop(c);
    }
}

// --- Load retries -----------------------------------------------------------------------------

struct RetryStep {
    /// The retry's load comes so many seconds after the last failure.
    double wait;
    /// Its load succeeds before the next one fails.
    bool thenSucceeds;
    /// The retry count after the next failure.
    std::int32_t attempt;
};

struct RetryCase {
    const Format& f;
    std::string failedLine;
    /// After the failure of the first load.
    std::vector<RetryStep> steps;
    /// A success sets the count back to 0.
    bool successStartsOver;
    /// The wait before the load that ends the case.
    double lastWait;
};

TEST_F(FormatsTest, FailedLoadsRetryWithBackOff) {
    // Each retry's load fails again: 2, 4, 8, 16, 32, 64 and then 64 seconds apart.
    const std::vector<RetryStep> thenASuccess = {
        {2.0, false, 2},  {4.0, false, 3},  {8.0, false, 4},  {16.0, false, 5},
        {32.0, false, 6}, {64.0, false, 7}, {64.0, false, 8}, {64.0, true, 1}};
    // Successes in between do not bring the wait back down.
    const std::vector<RetryStep> successesBetween = {
        {2.0, false, 2},  {4.0, true, 3},  {8.0, false, 4},  {16.0, true, 5},
        {32.0, false, 6}, {64.0, true, 7}, {64.0, false, 8}, {64.0, true, 9}};
    const RetryCase cases[] = {
        {kInterstitial,
         "-------- Interstitial failed to load with error code: NetworkTimeout --------",
         thenASuccess, true, 2.0},
        {kRewarded, "-------- Rewarded ad failed to load with error code: NetworkTimeout --------",
         thenASuccess, true, 2.0},
        {kBanner, "-------- Banner ad failed to load with error code: NetworkTimeout --------",
         thenASuccess, true, 2.0},
        // App-open's back-off runs over the whole run without starting over.
        {kAppOpen, "=============> Load Failed App Open Ads <===============", successesBetween,
         false, 64.0},
    };
    for (const RetryCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        Fresh();
        AdController& c = Initialised(k.f);
        log_.Clear();
        LoadFails(k.f, MediationErrorCode::NetworkTimeout);
        EXPECT_EQ(log_.Texts(), std::vector<std::string>{k.failedLine});
        EXPECT_FALSE(k.f.inFlight(c));
        if (k.f.watchdog) {
            EXPECT_FALSE(c.IsInvoking(k.f.watchdog));
        }
        if (k.f.format == AdFormat::Banner) {
            EXPECT_FALSE(AdControllerProbe::BannerShowing(c));
        }
        for (const RetryStep& s : k.steps) {
            SCOPED_TRACE(s.wait);
            EXPECT_EQ(LoadsWithin(k.f, s.wait - 0.1), 0);
            EXPECT_EQ(LoadsWithin(k.f, 0.2), 1);
            if (s.thenSucceeds) {
                const std::int32_t before = k.f.retryAttempt(c);
                LoadSucceeds(k.f);
                EXPECT_EQ(k.f.retryAttempt(c), k.successStartsOver ? 0 : before);
            }
            LoadFails(k.f);
            EXPECT_EQ(k.f.retryAttempt(c), s.attempt);
        }
        EXPECT_EQ(LoadsWithin(k.f, k.lastWait - 0.1), 0);
        EXPECT_EQ(LoadsWithin(k.f, 0.2), 1);
        Drop(c);
    }
}

// --- Analytics and revenue --------------------------------------------------------------------

struct AnalysisCase {
    const Format& f;
    /// The value of the Ads_Analysis events sent.
    const char* value;
    /// Events sent over two requests, a close, a refused request and two loads: the full-screen
    /// formats send one per show, the banner views one per load.
    std::size_t events;
};

TEST_F(FormatsTest, EachShowOrViewLoadSendsTheAnalysisEvent) {
    const AnalysisCase cases[] = {
        {kInterstitial, "ad_interstitial", 1},
        {kRewarded, "ad_rewarded", 1},
        {kAppOpen, "ad_app_open_max", 1},
        {kBanner, "ad_banner", 2},
        {kMRec, "ad_native", 2},
    };
    for (const AnalysisCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        Fresh();
        AdController& c = Loaded(k.f);
        auto& manager = c.gameObject().AddComponent<analytics::QZAnalysisManager>();
        manager.analyticsType = analytics::QZAnalysisManager::AnalyticsType::ENGINE;
        Frame();
        analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
        Frame();
        // The fakes keep the events of the cases before.
        const std::size_t before = engineAnalytics.Events().size();

        // A request while the ad is up, one after it closed with none ready, and loads.
        k.f.request(*this, c);
        k.f.request(*this, c);
        k.f.close(*this, c);
        k.f.request(*this, c);
        LoadSucceeds(k.f);
        LoadSucceeds(k.f);

        ASSERT_EQ(engineAnalytics.Events().size() - before, k.events);
        for (std::size_t i = before; i < engineAnalytics.Events().size(); ++i) {
            const auto& event = engineAnalytics.Events()[i];
            EXPECT_EQ(event.name, "Ads_Analysis");
            ASSERT_EQ(event.data.size(), 1u);
            EXPECT_EQ(event.data.begin()->second, platform::EngineEventValue(std::string(k.value)));
        }
        Drop(c);
    }
}

struct RevenueCase {
    const Format& f;
    const char* line;
    /// The payment marks a full-screen ad shown (for the app-open ad after it); none: not
    /// followed here.
    std::optional<bool> marksAdShown;
};

TEST_F(FormatsTest, RevenueReachesTheAnalyticsManager) {
    const RevenueCase cases[] = {
        {kInterstitial, "-------- Interstitial revenue paid --------", true},
        {kRewarded, "-------- Rewarded ad revenue paid --------", true},
        {kAppOpen, "=============> App Open Ads Renevue Paid <===============", std::nullopt},
        {kBanner, "-------- Banner ad revenue paid --------", std::nullopt},
        {kMRec, "-------- MRec ad revenue paid --------", std::nullopt},
    };
    for (const RevenueCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        Fresh();
        AdController& c = Loaded(k.f);
        auto& manager = c.gameObject().AddComponent<analytics::QZAnalysisManager>();
        manager.analyticsType = analytics::QZAnalysisManager::AnalyticsType::FIREBASE;
        Frame();
        analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
        Frame();
        log_.Clear();
        AdConstants::IsAdWasShowing = false;
        // The fake keeps the events of the cases before.
        std::vector<std::string> names = analytics.EventNames();
        names.push_back("ad_impression");

        platform::AdInfo info;
        info.networkName = std::string("Network-") + k.f.name;
        info.revenue = 0.02;
        mediation.FireRevenuePaid(k.f.format, k.f.unit, info);
        ASSERT_FALSE(log_.Texts().empty());
        EXPECT_EQ(log_.Texts().front(), k.line);
        if (k.marksAdShown) {
            EXPECT_EQ(AdConstants::IsAdWasShowing, *k.marksAdShown);
        }
        ASSERT_EQ(analytics.EventNames(), names);
        EXPECT_EQ(analytics.Events().back().parameters[1].value,
                  platform::AnalyticsValue(info.networkName));
        Drop(c);
    }
}

// --- Switched off at start --------------------------------------------------------------------

struct OffThenOnCase {
    const Format& f;
    /// Switches the format off for its initialisation; on again after it.
    void (*off)(FormatsTest&);
    void (*on)(FormatsTest&);
    /// Logged at each of the first two requests, with no ad ready.
    std::string refusedLine;
    /// Those two requests leave a load in flight.
    bool inFlight;
    /// Loads after the two requests with no ad ready, after one with an ad ready, and after two
    /// more a minute later.
    std::vector<int> loads;
    /// Shows after the request with an ad ready, and after each of the two a minute later.
    std::vector<int> shows;
    /// A full-screen ad was shown (AdConstants::IsAdWasShowing) after the request with an ad
    /// ready.
    bool adWasShowing;
    /// What the game heard from all of them.
    std::vector<std::string> heard;
};

TEST_F(FormatsTest, FormatOffAtStartNeverShowsAnAdWhoseCloseItCannotHear) {
    const OffThenOnCase cases[] = {
        // Ads were off at start-up and the user switches them on later: the one load the SDK
        // gets may come back ready, but no handler would turn the sound on at its close. No
        // answer is heard either, so the load stays in flight until its watchdog gives it up.
        {kInterstitial,
         [](FormatsTest& t) { t.SwitchAdsOff(); },
         [](FormatsTest& t) { t.SwitchAdsOn(); },
         "-------- Interstitial Ad is not ready yet --------",
         true,
         {1, 1, 2},
         {0, 0, 0},
         false,
         {}},
        {kRewarded,
         [](FormatsTest&) { AdConstants::showRewardedAd = false; },
         [](FormatsTest&) { AdConstants::showRewardedAd = true; },
         "-------- Rewarded Ad is not ready yet --------",
         true,
         {1, 1, 2},
         {0, 0, 0},
         false,
         {"no ad", "no ad", "no ad", "no ad", "no ad"}},
        // The app-open ad shows on resume, switch or not. Its close would not be heard, so it
        // does not take the screen from the other full-screen ads; no answer could clear an
        // in-flight mark, so none is kept and each request loads. The resume right after the
        // show is skipped once, as after every full-screen ad.
        {kAppOpen,
         [](FormatsTest&) { AdConstants::showApplovinAppOpen = false; },
         [](FormatsTest&) { AdConstants::showApplovinAppOpen = true; },
         "Load App Open Ad",
         false,
         {2, 2, 2},
         {1, 1, 2},
         true,
         {}},
    };
    for (const OffThenOnCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        Fresh();
        AdController& c = Started();
        k.off(*this);
        k.f.initialise(c);
        EXPECT_TRUE(mediation.calls.Calls().empty());
        EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), 0);
        k.on(*this);
        const auto shows = [&] { return mediation.calls.Count(k.f.showCall); };

        k.f.request(*this, c);
        k.f.request(*this, c);
        EXPECT_EQ(log_.Count(k.refusedLine), 2);
        EXPECT_EQ(Loads(k.f), k.loads[0]);
        EXPECT_EQ(k.f.inFlight(c), k.inFlight);
        SetReady(k.f, true);
        RunFor(5.0);
        EXPECT_TRUE(k.f.available(c));
        k.f.request(*this, c);
        EXPECT_EQ(shows(), k.shows[0]);
        EXPECT_EQ(AdConstants::IsAdWasShowing, k.adWasShowing);
        EXPECT_FALSE(AdConstants::resumeFromAds);
        EXPECT_EQ(Loads(k.f), k.loads[1]);

        RunFor(60.0);
        k.f.request(*this, c);
        EXPECT_EQ(shows(), k.shows[1]);
        k.f.request(*this, c);
        EXPECT_EQ(shows(), k.shows[2]);
        EXPECT_EQ(Loads(k.f), k.loads[2]);
        EXPECT_EQ(listener.calls, k.heard);
        Drop(c);
    }
}

// --- Tear-down --------------------------------------------------------------------------------

struct TearDownCase {
    const Format& f;
    int handlers;
    /// Detaches the handlers of a live controller; none: the format has no way to.
    void (*detach)(AdController&);
    /// Every report the SDK can give the format.
    void (*report)(FormatsTest&);
    /// Handlers still attached after the controller's tear-down.
    int handlersLeft;
};

TEST_F(FormatsTest, TearDownDetachesTheHandlersOfTheFormatsThatHaveThem) {
    const TearDownCase cases[] = {
        {kInterstitial, 5, AdControllerProbe::unregisterInterstitialEvents,
         [](FormatsTest& t) {
             t.LoadSucceeds(kInterstitial);
             t.LoadFails(kInterstitial);
             t.Close(kInterstitial);
         },
         0},
        {kRewarded, 8, AdControllerProbe::unregisterRewardedEvents,
         [](FormatsTest& t) {
             t.LoadSucceeds(kRewarded);
             t.Reward();
             t.Close(kRewarded);
         },
         0},
        {kBanner, 4, AdControllerProbe::unregisterBannerEvents,
         [](FormatsTest& t) {
             t.LoadSucceeds(kBanner);
             t.LoadFails(kBanner);
         },
         0},
        // App-open's and the MREC view's handlers stay attached for the run; once the
        // controller is gone they do nothing.
        {kAppOpen, 5, nullptr,
         [](FormatsTest& t) {
             t.LoadSucceeds(kAppOpen);
             t.LoadFails(kAppOpen);
             t.Close(kAppOpen);
         },
         5},
        {kMRec, 4, nullptr,
         [](FormatsTest& t) {
             t.LoadSucceeds(kMRec);
             t.LoadFails(kMRec);
         },
         4},
    };
    for (const TearDownCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        if (k.detach) {
            Fresh();
            AdController& c = Loaded(k.f);
            EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), k.handlers);
            k.detach(c);
            EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), 0);
            listener.calls.clear();
            k.report(*this);
            EXPECT_TRUE(log_.Texts().empty());
            EXPECT_TRUE(listener.calls.empty());
            Drop(c);
        }
        Fresh();
        AdController& c = Loaded(k.f);
        EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), k.handlers);
        Drop(c);
        EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), k.handlersLeft);
        listener.calls.clear();
        log_.Clear();
        k.report(*this);
        EXPECT_TRUE(log_.Texts().empty());
        EXPECT_TRUE(listener.calls.empty());
    }
}

}  // namespace
