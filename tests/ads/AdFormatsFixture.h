#pragma once

// The ad formats as the format tables drive them, and their fixture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"

namespace testing_support::ad_formats {

using adpolicy::AdConstants;
using ads::AdController;
using ads::AdControllerProbe;
using platform::AdFormat;
using platform::MediationError;
using platform::MediationErrorCode;

inline constexpr const char* kInterstitialUnit = "fedcba9876543210";
inline constexpr const char* kRewardedUnit = "0a1b2c3d4e5f6";
inline constexpr const char* kAppOpenUnit = "0123456789abcdef";
inline constexpr const char* kBannerUnit = "00112233445566";
inline constexpr const char* kMRecUnit = "0123456789abc";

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

    /// The analytics manager on the controller's object, sending to `type`, its dependency
    /// check passed.
    void AttachAnalyticsManager(AdController& c, analytics::QZAnalysisManager::AnalyticsType type) {
        auto& manager = c.gameObject().AddComponent<analytics::QZAnalysisManager>();
        manager.analyticsType = type;
        Frame();
        analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
        Frame();
    }

    int Loads(const Format& f) const { return mediation.calls.Count(f.loadCall); }
    /// Runs frames for `seconds` of game time and returns the loads made meanwhile.
    int LoadsWithin(const Format& f, double seconds) {
        const int before = Loads(f);
        RunFor(seconds, 0.05);
        return Loads(f) - before;
    }
};

inline const Format kInterstitial{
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

inline const Format kRewarded{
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

inline const Format kAppOpen{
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

inline const Format kBanner{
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

inline const Format kMRec{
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

}  // namespace testing_support::ad_formats
