#include "ads/AdController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analytics/QZAnalysisManager.h"
#include "prompts/InappReviewManager.h"
#include "support/SystemFixture.h"

namespace ads {

/// Reaches the controller's private members that the tests observe.
struct AdControllerProbe {
    static void TrackAdRevenue(AdController& c, const std::string& label,
                               const platform::AdInfo& info) {
        c.TrackAdRevenue(label, info);
    }
    static bool RewardedLoadInFlight(const AdController& c) { return c.isRewardedAdisbeingLoaded; }
    static void SetRewardedLoadInFlight(AdController& c) { c.isRewardedAdisbeingLoaded = true; }
    static std::vector<engine::DateTime> PrivatePacingMarks(const AdController& c) {
        return {c.currentTime_Rewarded, c.currentTime_AppOpenAd};
    }
    static std::vector<std::int32_t> PrivateRetryCounters(const AdController& c) {
        return {c.bannerRetryAttempt, c.rewardedRetryAttempt, c.appOpenRetryAttempt};
    }
    static bool AlertKept(const AdController& c) { return c.alert != nullptr; }
};

}  // namespace ads

namespace {

using ads::AdController;
using ads::AdControllerProbe;

/// Records what the static lists deliver.
class Listener {
  public:
    void Gave() { calls.push_back("gave"); }
    void Cancelled() { calls.push_back("cancelled"); }
    void NoAd() { calls.push_back("no ad"); }
    void Sound(bool on) { calls.push_back(on ? "sound on" : "sound off"); }
    void Remote(const platform::RemoteValueList& values) { remote.push_back(values); }

    std::vector<std::string> calls;
    std::vector<platform::RemoteValueList> remote;
};

/// Scenes made in code: the controller's scene and an empty one.
class CodeScenes : public engine::SceneSource {
  public:
    bool BuildScene(engine::Engine& e, const std::string& name,
                    std::vector<engine::GameObject*>& roots) override {
        roots.push_back(&e.CreateObject(name + "-root"));
        return true;
    }
};

class AdControllerTest : public testing_support::SystemFixture {
  protected:
    AdControllerTest() {
        engine().SetSceneSource(&scenes);
        engine().SetSceneList({"Splash", "Gameplay", "MainMenu"});
    }

    AdController& Create(bool dontDestroyOnLoad = true, const std::string& name = "AdController") {
        engine::GameObject& o = engine().CreateObject(name);
        auto& c =
            static_cast<AdController&>(o.AddComponentUnwoken(std::make_unique<AdController>()));
        c.dontDestroyOnLoad = dontDestroyOnLoad;
        engine().WakeTree(o);
        return c;
    }

    CodeScenes scenes;
    Listener listener;
};

TEST_F(AdControllerTest, CreationRegistersDeclaresConsentAndCountsTheSession) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept across scene loads" : "ends with its scene");
        ResetAllStatics();
        mediation.calls.Clear();
        AdController& c = Create(keep);
        EXPECT_EQ(AdController::instance.Get(), &c);
        EXPECT_EQ(mediation.calls.Lines(),
                  (std::vector<std::string>{"SetHasUserConsent(true)", "SetDoNotSell(false)"}));

        engine::Ref<AdController> handle = c.GetRef<AdController>();
        engine().LoadScene("Gameplay");
        Frame();
        EXPECT_EQ(static_cast<bool>(handle), keep);
        if (handle) {
            engine().Destroy(handle->gameObject());
            Frame();
        }
    }
    EXPECT_EQ(prefs.GetInt("GameSession"), 2);
    EXPECT_EQ(prefs.SaveCount(), 0);
}

TEST_F(AdControllerTest, DuplicateDestroysItsObjectButStillDeclaresConsentAndCounts) {
    AdController& first = Create();
    engine::GameObject& other = engine().CreateObject("Second copy");
    other.AddComponent<AdController>();

    EXPECT_TRUE(other.IsDestroyed());
    EXPECT_EQ(AdController::instance.Get(), &first);
    EXPECT_EQ(prefs.GetInt("GameSession"), 2);
    EXPECT_EQ(mediation.calls.Count("SetHasUserConsent"), 2);
    EXPECT_EQ(mediation.calls.Count("SetDoNotSell"), 2);
}

TEST_F(AdControllerTest, WithoutAMediationSdkTheSessionIsStillCounted) {
    engine().services().Set<platform::MediationSdk>(nullptr);
    Create();
    EXPECT_EQ(prefs.GetInt("GameSession"), 1);
    // The app's wiring says at start which services the build lacks; the controller adds nothing.
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(AdControllerTest, InstancePropertyLogsAnErrorWhenThereIsNone) {
    EXPECT_FALSE(AdController::Instance());
    EXPECT_EQ(log_.Errors(), std::vector<std::string>{"AdController instance is null. Make sure "
                                                      "the instance is initialized before "
                                                      "accessing it."});
    AdController& c = Create();
    EXPECT_EQ(AdController::Instance().Get(), &c);
    EXPECT_EQ(log_.Errors().size(), 1u);
}

TEST_F(AdControllerTest, FieldsStartWithTheirDefaults) {
    AdController& c = Create();
    EXPECT_TRUE(c.dontDestroyOnLoad);
    EXPECT_FALSE(c.isSdkInitialized);
    EXPECT_FALSE(c.shouldResetIntersititialTimeOnReward);
    EXPECT_EQ(c.bannerPosition, platform::BannerPosition::TopLeft);
    EXPECT_EQ(c.NativeBannerPos, platform::BannerPosition::TopLeft);
    EXPECT_EQ(c.mRecRetryAttempt, 0);
    EXPECT_EQ(c.interstitialRetryAttempt, 0);
    EXPECT_EQ(AdControllerProbe::PrivateRetryCounters(c), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(c.currentTime_Interstitial, engine::DateTime::MinValue());
    EXPECT_EQ(AdControllerProbe::PrivatePacingMarks(c),
              (std::vector<engine::DateTime>{engine::DateTime::MinValue(),
                                             engine::DateTime::MinValue()}));
    EXPECT_TRUE(c.adaptersUsed.empty());
    EXPECT_FALSE(c.iapInstance);
}

TEST_F(AdControllerTest, SoundToggleLogsAndNotifiesInOrder) {
    AdController& c = Create();
    log_.Clear();
    const auto sound = AdController::SoundDelegate::Bind<&Listener::Sound>(&listener);
    AdController::SubscribeUpdateGameSoundMethod(sound);
    c.UpdateGame_Sounds_Banners(false);
    c.UpdateGame_Sounds_Banners(true);
    AdController::UnsubscribeUpdateGameSoundMethod(sound);
    c.UpdateGame_Sounds_Banners(false);

    EXPECT_EQ(listener.calls, (std::vector<std::string>{"sound off", "sound on"}));
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{"-------- Game Sound => OFF --------",
                                                      "-------- Game Sound => ON --------",
                                                      "-------- Game Sound => OFF --------"}));
}

struct RewardCase {
    bool sawRewarded;
    const char* delivered;
    const char* line;
};

TEST_F(AdControllerTest, DecideForRewardGrantsOrCancelsByTheRewardFlag) {
    const RewardCase cases[] = {
        {true, "gave", "-------- Gave Reward --------"},
        {false, "cancelled", "-------- Reward Skipped --------"},
    };
    AdController& c = Create();
    AdController::SubscribeGaveRewardMethod(
        AdController::rewardedVideoWatched::Bind<&Listener::Gave>(&listener));
    AdController::SubscribeCancelRewardedAdMethod(
        AdController::cancelRewardedAd::Bind<&Listener::Cancelled>(&listener));
    for (const RewardCase& rc : cases) {
        listener.calls.clear();
        log_.Clear();
        adpolicy::AdConstants::sawRewarded = rc.sawRewarded;
        c.DecideForReward();
        EXPECT_EQ(listener.calls, std::vector<std::string>{rc.delivered});
        EXPECT_EQ(log_.Texts(), std::vector<std::string>{rc.line});
    }
}

TEST_F(AdControllerTest, GrantedRewardRestartsInterstitialPacingOnlyWhenAsked) {
    adpolicy::AdConstants::sawRewarded = true;
    AdController& c = Create();
    RunFor(5.0);
    c.DecideForReward();
    EXPECT_EQ(c.currentTime_Interstitial, engine::DateTime::MinValue());

    c.shouldResetIntersititialTimeOnReward = true;
    RunFor(5.0);
    c.DecideForReward();
    EXPECT_EQ(c.currentTime_Interstitial, engine().time().Now());
    EXPECT_GT(c.currentTime_Interstitial, engine::DateTime::MinValue());

    // A skipped reward leaves the mark alone.
    const engine::DateTime mark = c.currentTime_Interstitial;
    adpolicy::AdConstants::sawRewarded = false;
    RunFor(5.0);
    c.DecideForReward();
    EXPECT_EQ(c.currentTime_Interstitial, mark);
}

TEST_F(AdControllerTest, NoAdAvailableShowsTheAlertAndNotifies) {
    AdController& c = Create();
    log_.Clear();
    AdController::SubscribeNoRewardedVideoMethod(
        AdController::NoRewardedAd::Bind<&Listener::NoAd>(&listener));
    c.NoAdAvailable();

    EXPECT_EQ(log_.Texts(), std::vector<std::string>{"-------- No Rewarded Ad Available --------"});
    EXPECT_EQ(alerts.calls.Lines(),
              std::vector<std::string>{"ShowAlert(Try Later, Ad is Not Available right now.)"});
    ASSERT_TRUE(alerts.Latest());
    EXPECT_TRUE(alerts.Latest()->Buttons().empty());
    EXPECT_EQ(alerts.Latest()->SubscriberCount(), 1);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"no ad"});

    // Dismissal only takes the handler off; the popup stays stored.
    alerts.DismissLatest(0);
    EXPECT_EQ(alerts.Latest()->SubscriberCount(), 0);
    EXPECT_TRUE(AdControllerProbe::AlertKept(c));
    EXPECT_EQ(log_.Texts().size(), 1u);
}

TEST_F(AdControllerTest, NoAdAvailableWithoutAPopupStillLogsAndNotifies) {
    AdController& c = Create();
    AdController::SubscribeNoRewardedVideoMethod(
        AdController::NoRewardedAd::Bind<&Listener::NoAd>(&listener));
    alerts.FailNextShows(1);
    c.NoAdAvailable();
    EXPECT_EQ(log_.Count("-------- No Rewarded Ad Available --------"), 1);
    EXPECT_EQ(alerts.calls.Count("ShowAlert"), 1);
    EXPECT_FALSE(AdControllerProbe::AlertKept(c));
    EXPECT_EQ(listener.calls, std::vector<std::string>{"no ad"});

    // No alert service at all counts the same.
    engine().services().Set<platform::NativeAlert>(nullptr);
    c.NoAdAvailable();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"no ad", "no ad"}));
}

TEST_F(AdControllerTest, RetryBackOffDoublesUpToSixtyFourSeconds) {
    std::int32_t attempt = 0;
    std::vector<double> delays;
    for (int i = 0; i < 8; ++i) {
        delays.push_back(AdController::NextRetryDelay(attempt));
    }
    EXPECT_EQ(delays, (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64}));
    EXPECT_EQ(attempt, 8);

    attempt = INT32_MAX;
    EXPECT_EQ(AdController::NextRetryDelay(attempt), 64.0);
    EXPECT_EQ(attempt, INT32_MAX);
}

TEST_F(AdControllerTest, RetriedLoadRunsByNameAfterTheBackOffOfGameTime) {
    AdController& c = Create();
    for (double expected : {2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 64.0}) {
        const double delay = AdController::NextRetryDelay(c.interstitialRetryAttempt);
        ASSERT_EQ(delay, expected);
        c.Invoke("LoadInterstitial", delay);
        RunFor(delay - 0.1, 0.05);
        EXPECT_TRUE(c.IsInvoking("LoadInterstitial")) << "before " << delay << " s";
        RunFor(0.2, 0.05);
        EXPECT_FALSE(c.IsInvoking("LoadInterstitial")) << "after " << delay << " s";
    }
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(AdControllerTest, DelayedCallsOfEveryFormatAreDeclaredAndHoldWhileTimeStands) {
    AdController& c = Create();
    AdControllerProbe::SetRewardedLoadInFlight(c);
    const char* names[] = {"LoadBanner", "LoadInterstitial", "LoadRewardedAd", "reloadAppOpen",
                           "resetRewardedAdisbeingLoaded"};
    engine().time().SetTimeScale(0.0f);
    for (const char* name : names) {
        c.Invoke(name, 2.0);
        EXPECT_TRUE(c.IsInvoking(name)) << name;
    }
    RunFor(10.0);
    for (const char* name : names) {
        EXPECT_TRUE(c.IsInvoking(name)) << name;
    }
    engine().time().SetTimeScale(1.0f);
    RunFor(2.1);
    for (const char* name : names) {
        EXPECT_FALSE(c.IsInvoking(name)) << name;
    }
    EXPECT_FALSE(AdControllerProbe::RewardedLoadInFlight(c));
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(AdControllerTest, RemoteValuesAreRelayedUnchanged) {
    AdController& c = Create();
    const auto remote = AdController::FirebaseRemoteConfig::Bind<&Listener::Remote>(&listener);
    AdController::SubscribeOnFirebaseRemoteConfigSuccess(remote);
    const platform::RemoteValueList values{{"InterstitialLevelGap", platform::RemoteValue("3")},
                                           {"Device_Settings", platform::RemoteValue("{}")}};
    c.OnFirebaseCompleteFetching(values);
    AdController::UnsubscribeOnFirebaseRemoteConfigSuccess(remote);
    c.OnFirebaseCompleteFetching({});
    ASSERT_EQ(listener.remote.size(), 1u);
    EXPECT_EQ(listener.remote[0], values);
}

TEST_F(AdControllerTest, RevenueIsForwardedOnlyWhileAnAnalyticsManagerLives) {
    AdController& c = Create();
    platform::AdInfo info;
    info.networkName = "NetworkB";
    info.revenue = 0.5;
    AdControllerProbe::TrackAdRevenue(c, "Interstitial", info);
    EXPECT_TRUE(analytics.Events().empty());
    EXPECT_TRUE(log_.Errors().empty());

    auto& manager = c.gameObject().AddComponent<analytics::QZAnalysisManager>();
    manager.analyticsType = analytics::QZAnalysisManager::AnalyticsType::FIREBASE;
    Frame();
    analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
    Frame();
    AdControllerProbe::TrackAdRevenue(c, "Rewarded", info);
    ASSERT_EQ(analytics.EventNames(), std::vector<std::string>{"ad_impression"});
    EXPECT_EQ(analytics.Events()[0].parameters[1].value,
              platform::AnalyticsValue(std::string("NetworkB")));
}

struct ListPair {
    const char* name;
    std::function<void(const engine::Delegate<void()>&)> subscribe;
    std::function<void(const engine::Delegate<void()>&)> unsubscribe;
    std::function<void(AdController&)> fire;
};

TEST_F(AdControllerTest, EachListSubscribesAndUnsubscribesOneRegistration) {
    const ListPair lists[] = {
        {"gaveRewardMethod", &AdController::SubscribeGaveRewardMethod,
         &AdController::UnsubscribeGaveRewardMethod,
         [](AdController& c) {
             adpolicy::AdConstants::sawRewarded = true;
             c.DecideForReward();
         }},
        {"cancelRewardedAdMethod", &AdController::SubscribeCancelRewardedAdMethod,
         &AdController::UnsubscribeCancelRewardedAdMethod,
         [](AdController& c) {
             adpolicy::AdConstants::sawRewarded = false;
             c.DecideForReward();
         }},
        {"noRewardedVideoMethod", &AdController::SubscribeNoRewardedVideoMethod,
         &AdController::UnsubscribeNoRewardedVideoMethod, &AdController::NoAdAvailable},
        {"bannerLoadingSuccessfulMethod", &AdController::SubscribeBannerLoadingSuccessfulMethod,
         &AdController::UnsubscribeBannerLoadingSuccessfulMethod,
         &AdController::BannerAdLoadingSuccessful},
        {"bannerLoadingFailedMethod", &AdController::SubscribeBannerLoadingFailedMethod,
         &AdController::UnsubscribeBannerLoadingFailedMethod, &AdController::BannerLoadingFailed},
        {"nativeBannerShowMethod", &AdController::SubscribeNativeBannerShowMethod,
         &AdController::UnsubscribeNativeBannerShowMethod,
         &AdController::NativeBannerLoadSuccessful},
        {"nativeBannerLoadingFailedMethod", &AdController::SubscribeNativeBannerLoadingFailedMethod,
         &AdController::UnsubscribeNativeBannerLoadingFailedMethod,
         &AdController::NativeBannerLoadingFailed},
        {"rewardedAdLoadMethod", &AdController::SubscribeRewardedAdLoadMethod,
         &AdController::UnsubscribeRewardedAdLoadMethod, &AdController::RewardedAdLoaded},
        {"rewardedAdLoadFailedMethod", &AdController::SubscribeRewardedAdLoadFailedMethod,
         &AdController::UnsubscribeRewardedAdLoadFailedMethod, &AdController::RewardedAdLoadFailed},
        {"rewardedAdShowingMethod", &AdController::SubscribeRewardedAdShowingMethod,
         &AdController::UnsubscribeRewardedAdShowingMethod, &AdController::RewardedAdShowing},
        {"rewardedAdShowingFailedMethod", &AdController::SubscribeRewardedAdShowingFailedMethod,
         &AdController::UnsubscribeRewardedAdShowingFailedMethod,
         &AdController::RewardedAdShowingFailed},
    };
    AdController& c = Create();
    for (const ListPair& list : lists) {
        SCOPED_TRACE(list.name);
        std::string order;
        const auto a = engine::Delegate<void()>::Lambda([&] { order += 'a'; });
        const auto b = engine::Delegate<void()>::Lambda([&] { order += 'b'; });
        list.subscribe(a);
        list.subscribe(b);
        list.fire(c);
        list.unsubscribe(a);
        list.fire(c);
        list.unsubscribe(b);
        list.fire(c);
        // Subscription order, then one registration less each time.
        EXPECT_EQ(order, "abb");
    }
}

TEST_F(AdControllerTest, PacingMarksAreSetToNow) {
    AdController& c = Create();
    RunFor(3.0);
    c.ResetInterstitialTime();
    c.ResetBannerTime();
    EXPECT_EQ(c.currentTime_Interstitial, engine().time().Now());
    EXPECT_EQ(c.currentTime_banner, engine().time().Now());
    EXPECT_EQ(c.staticAdCount, 0);
}

}  // namespace
