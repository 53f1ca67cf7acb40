#include "ads/AdController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "adpolicy/AdConstants.h"
#include "analytics/QZAnalysisManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "platform/NativeAlert.h"
#include "prompts/InappReviewManager.h"

namespace ads {
namespace {

/// The exponent at which the retry back-off stops growing: 2^6 = 64 seconds.
constexpr std::int32_t kMaxRetryExponent = 6;

}  // namespace

void AdController::Describe(engine::TypeRegistry::Builder<AdController>& t) {
    t.Field("isSmartBanner", &AdController::isSmartBanner)
        .Field("isAdaptiveBanner", &AdController::isAdaptiveBanner)
        .Field("showBannerOnIntialization", &AdController::showBannerOnIntialization)
        .Field("shouldHaveBannerBg", &AdController::shouldHaveBannerBg)
        .Field("bannerPosition", &AdController::bannerPosition)
        .Field("NativeBannerPos", &AdController::NativeBannerPos)
        .Field("shouldResetIntersititialTimeOnReward",
               &AdController::shouldResetIntersititialTimeOnReward)
        .Field("dontDestroyOnLoad", &AdController::dontDestroyOnLoad);
    // The targets of the formats' delayed calls.
    t.Method<&AdController::LoadBanner>("LoadBanner")
        .Method<&AdController::LoadInterstitial>("LoadInterstitial")
        .Method<&AdController::LoadRewardedAd>("LoadRewardedAd")
        .Method<&AdController::reloadAppOpen>("reloadAppOpen")
        .Method<&AdController::resetRewardedAdisbeingLoaded>("resetRewardedAdisbeingLoaded");
    // Operations a scene may wire to controls.
    t.Method<&AdController::NoAdAvailable>("NoAdAvailable")
        .Method<&AdController::DecideForReward>("DecideForReward")
        .Method<&AdController::ResetInterstitialTime>("ResetInterstitialTime")
        .Method<&AdController::ResetBannerTime>("ResetBannerTime")
        .Method<&AdController::UpdateGame_Sounds_Banners>("UpdateGame_Sounds_Banners");
}

// --- Creation ---------------------------------------------------------------------------------

void AdController::Awake() {
    if (instance && instance.Get() != this) {
        engine().Destroy(gameObject());
    } else {
        instance = GetRef<AdController>();
        if (dontDestroyOnLoad) {
            engine().DontDestroyOnLoad(gameObject());
        }
    }
    // A copy that removed itself declares consent and counts its session too.
    if (platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>()) {
        sdk->SetHasUserConsent(true);
        sdk->SetDoNotSell(false);
    }
    adpolicy::AdConstants::CountGameSession();
}

engine::Ref<AdController> AdController::Instance() {
    if (!instance) {
        engine::Log::Error(
            "AdController instance is null. Make sure the instance is initialized before "
            "accessing it.");
        return {};
    }
    return instance;
}

void AdController::ResetStatics() {
    instance.Reset();
    bannerLoadingFailedMethod.Clear();
    bannerLoadingSuccessfulMethod.Clear();
    nativeBannerLoadingFailedMethod.Clear();
    nativeBannerShowMethod.Clear();
    maxSdkInitializationAddition.Clear();
    gaveRewardMethod.Clear();
    reviewDialogMethod.Clear();
    noRewardedVideoMethod.Clear();
    cancelRewardedAdMethod.Clear();
    rewardedAdLoadMethod.Clear();
    rewardedAdLoadFailedMethod.Clear();
    rewardedAdShowingMethod.Clear();
    rewardedAdShowingFailedMethod.Clear();
    onFirebaseRemoteConfigSuccess.Clear();
    updateGameSoundMethod.Clear();
}

// --- Callback lists ---------------------------------------------------------------------------

void AdController::SubscribeBannerLoadingFailedMethod(const bannerLoadingFailed& callback) {
    bannerLoadingFailedMethod.Subscribe(callback);
}
void AdController::UnsubscribeBannerLoadingFailedMethod(const bannerLoadingFailed& callback) {
    bannerLoadingFailedMethod.Unsubscribe(callback);
}
void AdController::SubscribeBannerLoadingSuccessfulMethod(const bannerLoadingSuccessful& callback) {
    bannerLoadingSuccessfulMethod.Subscribe(callback);
}
void AdController::UnsubscribeBannerLoadingSuccessfulMethod(
    const bannerLoadingSuccessful& callback) {
    bannerLoadingSuccessfulMethod.Unsubscribe(callback);
}
void AdController::SubscribeNativeBannerLoadingFailedMethod(
    const nativeBannerLoadingFailed& callback) {
    nativeBannerLoadingFailedMethod.Subscribe(callback);
}
void AdController::UnsubscribeNativeBannerLoadingFailedMethod(
    const nativeBannerLoadingFailed& callback) {
    nativeBannerLoadingFailedMethod.Unsubscribe(callback);
}
void AdController::SubscribeNativeBannerShowMethod(const nativeBannerShow& callback) {
    nativeBannerShowMethod.Subscribe(callback);
}
void AdController::UnsubscribeNativeBannerShowMethod(const nativeBannerShow& callback) {
    nativeBannerShowMethod.Unsubscribe(callback);
}
void AdController::SubscribeMaxSdkInitializationAddition(
    const maxSDKInitializationAddition& callback) {
    maxSdkInitializationAddition.Subscribe(callback);
}
void AdController::UnsubscribeMaxSdkInitializationAddition(
    const maxSDKInitializationAddition& callback) {
    maxSdkInitializationAddition.Unsubscribe(callback);
}
void AdController::SubscribeGaveRewardMethod(const rewardedVideoWatched& callback) {
    gaveRewardMethod.Subscribe(callback);
}
void AdController::UnsubscribeGaveRewardMethod(const rewardedVideoWatched& callback) {
    gaveRewardMethod.Unsubscribe(callback);
}
void AdController::SubscribeReviewDialogMethod(const reviewDialog& callback) {
    reviewDialogMethod.Subscribe(callback);
}
void AdController::UnsubscribeReviewDialogMethod(const reviewDialog& callback) {
    reviewDialogMethod.Unsubscribe(callback);
}
void AdController::SubscribeNoRewardedVideoMethod(const NoRewardedAd& callback) {
    noRewardedVideoMethod.Subscribe(callback);
}
void AdController::UnsubscribeNoRewardedVideoMethod(const NoRewardedAd& callback) {
    noRewardedVideoMethod.Unsubscribe(callback);
}
void AdController::SubscribeCancelRewardedAdMethod(const cancelRewardedAd& callback) {
    cancelRewardedAdMethod.Subscribe(callback);
}
void AdController::UnsubscribeCancelRewardedAdMethod(const cancelRewardedAd& callback) {
    cancelRewardedAdMethod.Unsubscribe(callback);
}
void AdController::SubscribeRewardedAdLoadMethod(const rewardedAdLoad& callback) {
    rewardedAdLoadMethod.Subscribe(callback);
}
void AdController::UnsubscribeRewardedAdLoadMethod(const rewardedAdLoad& callback) {
    rewardedAdLoadMethod.Unsubscribe(callback);
}
void AdController::SubscribeRewardedAdLoadFailedMethod(const rewardedAdLoadFailed& callback) {
    rewardedAdLoadFailedMethod.Subscribe(callback);
}
void AdController::UnsubscribeRewardedAdLoadFailedMethod(const rewardedAdLoadFailed& callback) {
    rewardedAdLoadFailedMethod.Unsubscribe(callback);
}
void AdController::SubscribeRewardedAdShowingMethod(const rewardedAdShowing& callback) {
    rewardedAdShowingMethod.Subscribe(callback);
}
void AdController::UnsubscribeRewardedAdShowingMethod(const rewardedAdShowing& callback) {
    rewardedAdShowingMethod.Unsubscribe(callback);
}
void AdController::SubscribeRewardedAdShowingFailedMethod(const rewardedAdShowingFailed& callback) {
    rewardedAdShowingFailedMethod.Subscribe(callback);
}
void AdController::UnsubscribeRewardedAdShowingFailedMethod(
    const rewardedAdShowingFailed& callback) {
    rewardedAdShowingFailedMethod.Unsubscribe(callback);
}
void AdController::SubscribeOnFirebaseRemoteConfigSuccess(const FirebaseRemoteConfig& callback) {
    onFirebaseRemoteConfigSuccess.Subscribe(callback);
}
void AdController::UnsubscribeOnFirebaseRemoteConfigSuccess(const FirebaseRemoteConfig& callback) {
    onFirebaseRemoteConfigSuccess.Unsubscribe(callback);
}
void AdController::SubscribeUpdateGameSoundMethod(const SoundDelegate& callback) {
    updateGameSoundMethod.Subscribe(callback);
}
void AdController::UnsubscribeUpdateGameSoundMethod(const SoundDelegate& callback) {
    updateGameSoundMethod.Unsubscribe(callback);
}

// --- Shared rules -----------------------------------------------------------------------------

double AdController::NextRetryDelay(std::int32_t& attempt) {
    if (attempt < std::numeric_limits<std::int32_t>::max()) {
        ++attempt;
    }
    // A count below 1 cannot come from counting, but gives 1 second rather than a fraction.
    return std::ldexp(1.0, std::clamp(attempt, 0, kMaxRetryExponent));
}

void AdController::UpdateGameSound(bool status) {
    engine::Log::Info(std::string("-------- Game Sound => ") + (status ? "ON" : "OFF") +
                      " --------");
    updateGameSoundMethod.Fire(status);
}

void AdController::UpdateGame_Sounds_Banners(bool status) {
    UpdateGameSound(status);
}

void AdController::OnFirebaseCompleteFetching(const platform::RemoteValueList& keyValues) {
    onFirebaseRemoteConfigSuccess.Fire(keyValues);
}

void AdController::ResetInterstitialTime() {
    currentTime_Interstitial = engine().time().Now();
}

void AdController::ResetBannerTime() {
    currentTime_banner = engine().time().Now();
}

void AdController::resetRewardedAdisbeingLoaded() {
    isRewardedAdisbeingLoaded = false;
}

// --- Reward outcome ---------------------------------------------------------------------------

void AdController::DecideForReward() {
    if (adpolicy::AdConstants::sawRewarded) {
        GaveReward();
    } else {
        CancelReward();
    }
}

void AdController::GaveReward() {
    if (shouldResetIntersititialTimeOnReward) {
        ResetInterstitialTime();
    }
    engine::Log::Info("-------- Gave Reward --------");
    gaveRewardMethod.Fire();
}

void AdController::CancelReward() {
    engine::Log::Info("-------- Reward Skipped --------");
    cancelRewardedAdMethod.Fire();
}

void AdController::NoAdAvailable() {
    engine::Log::Info("-------- No Rewarded Ad Available --------");
    ShowNativeAlert();
    noRewardedVideoMethod.Fire();
}

// --- The ad-unavailable alert -----------------------------------------------------------------

void AdController::ShowNativeAlert() {
    // No alert service counts as an alert that cannot be shown.
    platform::NativeAlert* alerts = engine().services().Get<platform::NativeAlert>();
    alert = alerts ? alerts->ShowAlert("Try Later", "Ad is Not Available right now.", {}) : nullptr;
    if (alert) {
        alert->SubscribeCompletion(
            platform::AlertCompletionHandler::Bind<&AdController::OnAlertCompleteHandler>(this,
                                                                                          Life()));
    }
}

void AdController::OnAlertCompleteHandler(int /*buttonIndex*/) {
    if (alert) {
        alert->UnsubscribeCompletion(
            platform::AlertCompletionHandler::Bind<&AdController::OnAlertCompleteHandler>(this,
                                                                                          Life()));
    }
}

// --- Revenue ----------------------------------------------------------------------------------

void AdController::TrackAdRevenue(const std::string& adString, const platform::AdInfo& adInfo) {
    if (analytics::QZAnalysisManager::Instance) {
        analytics::QZAnalysisManager::Instance->PaidAdAnalytics(adString, adInfo);
    }
}

// --- Notification operations that nothing calls ----------------------------------------------

void AdController::BannerAdLoadingSuccessful() {
    bannerLoadingSuccessfulMethod.Fire();
}
void AdController::BannerLoadingFailed() {
    bannerLoadingFailedMethod.Fire();
}
void AdController::NativeBannerLoadSuccessful() {
    nativeBannerShowMethod.Fire();
}
void AdController::NativeBannerLoadingFailed() {
    nativeBannerLoadingFailedMethod.Fire();
}
void AdController::RewardedAdLoaded() {
    rewardedAdLoadMethod.Fire();
}
void AdController::RewardedAdLoadFailed() {
    rewardedAdLoadFailedMethod.Fire();
}
void AdController::RewardedAdShowing() {
    rewardedAdShowingMethod.Fire();
}
void AdController::RewardedAdShowingFailed() {
    rewardedAdShowingFailedMethod.Fire();
}

// --- Format loads -----------------------------------------------------------------------------

void AdController::LoadBanner() {}
void AdController::LoadInterstitial() {}
void AdController::LoadRewardedAd() {}
void AdController::reloadAppOpen() {}

}  // namespace ads
