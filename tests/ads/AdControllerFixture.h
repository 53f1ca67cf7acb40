#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdController.h"
#include "analytics/QZAnalysisManager.h"
#include "prompts/InappReviewManager.h"
#include "support/SystemFixture.h"

// The ad controller's test fixture, shared by its tests per concern.

namespace ads {

/// Reaches the controller's private members that the tests observe.
struct AdControllerProbe {
    static void TrackAdRevenue(AdController& c, const std::string& label,
                               const platform::AdInfo& info) {
        c.TrackAdRevenue(label, info);
    }
    static bool RewardedLoadInFlight(const AdController& c) { return c.isRewardedAdisbeingLoaded; }
    // Sets the flag without an SDK load behind it, so the controller behaves as if a load were
    // still unanswered.
    static void SetRewardedLoadInFlight(AdController& c) { c.isRewardedAdisbeingLoaded = true; }
    // The order is rewarded, then app-open. The interstitial mark is left out because tests can
    // read it on the controller directly.
    static std::vector<engine::DateTime> PrivatePacingMarks(const AdController& c) {
        return {c.currentTime_Rewarded, c.currentTime_AppOpenAd};
    }
    // The order is banner, rewarded, app-open; the interstitial counter is readable on the
    // controller itself.
    static std::vector<std::int32_t> PrivateRetryCounters(const AdController& c) {
        return {c.bannerRetryAttempt, c.rewardedRetryAttempt, c.appOpenRetryAttempt};
    }
    static bool AlertKept(const AdController& c) { return c.alert != nullptr; }
    /// As if StartAdController had run: the controller's bounded wait starts nothing.
    static void MarkStarted(AdController& c) { c.adControllerStarted = true; }

    // Banner and MREC
    static void InitializeBannerAds(AdController& c) { c.InitializeBannerAds(); }
    static void InitializeMRecAds(AdController& c) { c.InitializeMRecAds(); }
    static void HideBanner(AdController& c) { c.HideBanner(); }
    static void HideMRec(AdController& c) { c.HideMRec(); }
    static void unregisterBannerEvents(AdController& c) { c.unregisterBannerEvents(); }
    static bool BannerShowing(const AdController& c) { return c.isBannerAdShowing; }
    static bool BannerInFlight(const AdController& c) { return c.isBannerAdisbeingLoaded; }
    static std::int32_t BannerRetryAttempt(const AdController& c) { return c.bannerRetryAttempt; }
    static bool MRecShowing(const AdController& c) { return c.isMRECBannerAdShowing; }
    static bool MRecInFlight(const AdController& c) { return c.isMRECBannerAdisbeingLoaded; }

    // Interstitial
    static void InitializeInterstitialAds(AdController& c) { c.InitializeInterstitialAds(); }
    static void LoadInterstitial(AdController& c) { c.LoadInterstitial(); }
    static void ShowInterstitial(AdController& c, const std::string& placement) {
        c.ShowInterstitial(placement, AdOpportunity::Request);
    }
    static void unregisterInterstitialEvents(AdController& c) { c.unregisterInterstitialEvents(); }
    static bool InterstitialInFlight(const AdController& c) {
        return c.isInterstitialAdisbeingLoaded;
    }

    // Rewarded
    static void InitializeRewardedAds(AdController& c) { c.InitializeRewardedAds(); }
    static void LoadRewardedAd(AdController& c) { c.LoadRewardedAd(); }
    static void ShowRewardedAd(AdController& c, const std::string& placement) {
        c.ShowRewardedAd(placement, AdOpportunity::RewardedRequest);
    }
    static void unregisterRewardedEvents(AdController& c) { c.unregisterRewardedEvents(); }
    static engine::DateTime RewardedPacingMark(const AdController& c) {
        return c.currentTime_Rewarded;
    }
    static std::int32_t RewardedRetryAttempt(const AdController& c) {
        return c.rewardedRetryAttempt;
    }

    // App-open
    static void InitializeAppOpenAds(AdController& c) { c.InitializeAppOpenAds(); }
    static void SetShowOnSplash(AdController& c, bool on) {
        c.showMaxOpenAdOnSplashSecondTime = on;
    }
    static bool ShowOnSplash(const AdController& c) { return c.showMaxOpenAdOnSplashSecondTime; }
    static bool AppOpenInFlight(const AdController& c) { return c.isAppOpenAdisbeingLoaded; }
    static void SetAppOpenInFlight(AdController& c, bool on) { c.isAppOpenAdisbeingLoaded = on; }
    static std::int32_t AppOpenRetryAttempt(const AdController& c) { return c.appOpenRetryAttempt; }
    static engine::DateTime AppOpenPacingMark(const AdController& c) {
        return c.currentTime_AppOpenAd;
    }
};

}  // namespace ads

namespace testing_support {

using ads::AdController;
using ads::AdControllerProbe;

/// Records what the static lists deliver.
class Listener {
  public:
    void Gave() { calls.push_back("gave"); }
    void Cancelled() { calls.push_back("cancelled"); }
    void NoAd() { calls.push_back("no ad"); }
    // Sound and reward events share one list, so a test can also compare the order in which they
    // arrived.
    void Sound(bool on) { calls.push_back(on ? "sound on" : "sound off"); }
    // Kept apart from the text entries so that a test can compare the delivered values themselves.
    void Remote(const platform::RemoteValueList& values) { remote.push_back(values); }

    std::vector<std::string> calls;
    std::vector<platform::RemoteValueList> remote;
};

/// Scenes made in code: the controller's scene and an empty one.
class CodeScenes : public engine::SceneSource {
  public:
    // Gives whatever scene is asked for a single root named after it, such as "Splash-root", and
    // always succeeds, so a scene change needs no scene data.
    bool BuildScene(engine::Engine& e, const std::string& name,
                    std::vector<engine::GameObject*>& roots) override {
        roots.push_back(&e.CreateObject(name + "-root"));
        return true;
    }
};

class AdControllerTest : public testing_support::SystemFixture {
  public:
    /// The user's ads switch off ("ADS_KEY" 0).
    void SwitchAdsOff() { prefs.SetInt("ADS_KEY", 0); }

    /// The listener on every notification a full-screen ad can give the game: the reward
    /// decision, the unavailable rewarded ad and the game sound.
    void ListenToEverything() {
        AdController::SubscribeGaveRewardMethod(
            AdController::rewardedVideoWatched::Bind<&Listener::Gave>(&listener));
        AdController::SubscribeCancelRewardedAdMethod(
            AdController::cancelRewardedAd::Bind<&Listener::Cancelled>(&listener));
        AdController::SubscribeNoRewardedVideoMethod(
            AdController::NoRewardedAd::Bind<&Listener::NoAd>(&listener));
        AdController::SubscribeUpdateGameSoundMethod(
            AdController::SoundDelegate::Bind<&Listener::Sound>(&listener));
    }

  protected:
    AdControllerTest() {
        // Members are built before this body runs, so the engine receives the address of a
        // finished scene source.
        engine().SetSceneSource(&scenes);
        engine().SetSceneList({"Splash", "Gameplay", "MainMenu"});
    }

    // Adds the component unwoken so that its settings are in place before its wake-up code runs;
    // added awake, it would start with the default value of the flag. The object owns the
    // component, so the returned reference is valid only as long as the object lives.
    AdController& Create(bool dontDestroyOnLoad = true, const std::string& name = "AdController") {
        engine::GameObject& o = engine().CreateObject(name);
        auto& c =
            static_cast<AdController&>(o.AddComponentUnwoken(std::make_unique<AdController>()));
        c.dontDestroyOnLoad = dontDestroyOnLoad;
        engine().WakeTree(o);
        return c;
    }

    /// A controller whose SDK has reported its start; the SDK calls and the log so far are
    /// cleared.
    AdController& Started() {
        AdController& c = Create();
        AdControllerProbe::MarkStarted(c);
        c.isSdkInitialized = true;
        // Cleared last, because waking the controller may already have left calls and lines. Tests
        // can then compare whole lists instead of searching them.
        mediation.calls.Clear();
        log_.Clear();
        return c;
    }

    /// Destroys the controller's object and runs the frame that releases it.
    void Drop(AdController& c) {
        // The caller's reference is dead once the frame below has run and must not be used again.
        engine().Destroy(c.gameObject());
        Frame();
    }

    CodeScenes scenes;
    Listener listener;
};

}  // namespace testing_support
