/*
 * Holds the parts of the ad controller that belong to no single ad format: its entry in the type
 * registry, the one live instance, the retry back-off, the interstitial pacing mark and the relays
 * to the static callback lists. Awake puts the first controller into the static record that also
 * holds the callback lists, and Instance() finds none before that. The relays pass the caller's
 * value straight to a list's subscribers and store nothing, so a late subscriber misses earlier
 * events.
 */
#include "ads/AdController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "adpolicy/AdConstants.h"
#include "analytics/QZAnalysisManager.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "prompts/InappReviewManager.h"

namespace ads {
namespace {

/// The exponent at which the retry back-off stops growing: 2^6 = 64 seconds.
constexpr std::int32_t kMaxRetryExponent = 6;

}  // namespace

// Delayed calls find their method by the text registered here, so each string must stay equal to
// the one given to Invoke. Being a member, this can register the private load methods too.
// Run-time state such as retry counts and in-flight flags is left out of the fields.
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
        .Method<&AdController::resetRewardedAdisbeingLoaded>("resetRewardedAdisbeingLoaded")
        .Method<&AdController::resetInterstitialAdisbeingLoaded>("resetInterstitialAdisbeingLoaded")
        .Method<&AdController::resetAppOpenAdisbeingLoaded>("resetAppOpenAdisbeingLoaded");
    // The start-up, which the scene triggers.
    t.Method<&AdController::StartAdController>("StartAdController");
    // Operations a scene may wire to controls.
    t.Method<&AdController::NoAdAvailable>("NoAdAvailable")
        .Method<&AdController::DecideForReward>("DecideForReward")
        .Method<&AdController::ResetInterstitialTime>("ResetInterstitialTime")
        .Method<&AdController::ResetBannerTime>("ResetBannerTime")
        .Method<&AdController::UpdateGame_Sounds_Banners>("UpdateGame_Sounds_Banners");
}

// --- Creation ---------------------------------------------------------------------------------

void AdController::Awake() {
    // The comparison with `this` lets an already registered controller take the else branch
    // instead of destroying itself.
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
        // Without an SDK service both declarations are skipped, but the session below is still
        // counted.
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
        // Callers must test the result before use, because the empty reference comes back after
        // the log line and nothing is thrown.
        return {};
    }
    return instance;
}

void AdController::ResetStatics() {
    // Assigning into the existing record keeps `instance` and the list references valid, as they
    // are bound to its members.
    statics_ = Statics{};
}

// --- Shared rules -----------------------------------------------------------------------------

double AdController::NextRetryDelay(std::int32_t& attempt) {
    // Stopping at the largest value avoids signed overflow. The count rises before the power is
    // taken: 0 becomes 1 and waits 2 seconds, 5 becomes 6 and waits 64, and 9 becomes 10 but is
    // clamped to 6 and also waits 64.
    if (attempt < std::numeric_limits<std::int32_t>::max()) {
        ++attempt;
    }
    // A count below 1 cannot come from counting, but gives 1 second rather than a fraction.
    return std::ldexp(1.0, std::clamp(attempt, 0, kMaxRetryExponent));
}

void AdController::UpdateGameSound(bool status) {
    engine::Log::Info(std::string("-------- Game Sound => ") + (status ? "ON" : "OFF") +
                      " --------");
    // The log line comes first, so the change is on record even if a subscriber throws.
    updateGameSoundMethod.Fire(status);
}

void AdController::UpdateGame_Sounds_Banners(bool status) {
    UpdateGameSound(status);
}

void AdController::OnFirebaseCompleteFetching(const platform::RemoteValueList& keyValues) {
    onFirebaseRemoteConfigSuccess.Fire(keyValues);
}

void AdController::ResetInterstitialTime() {
    MarkInterstitialPace(PaceMark::Reset);
}

// The time and its cause are written together; setting one alone would make a pacing refusal name
// the wrong cause. With a 30-second delay and a mark 10 seconds old, 20 seconds remain.
void AdController::MarkInterstitialPace(PaceMark since) {
    currentTime_Interstitial = engine().time().Now();
    interstitialPaceMark = since;
}

void AdController::ResetBannerTime() {
    currentTime_banner = engine().time().Now();
}

// --- Revenue ----------------------------------------------------------------------------------

void AdController::TrackAdRevenue(const std::string& adString, const platform::AdInfo& adInfo) {
    // With no analytics manager the revenue report is dropped, not kept for later.
    if (analytics::QZAnalysisManager::Instance) {
        analytics::QZAnalysisManager::Instance->PaidAdAnalytics(adString, adInfo);
    }
}

// --- Notification operations that nothing calls ----------------------------------------------

void AdController::BannerAdLoadingSuccessful() {
    // The lists are private, so outside code can subscribe to them but needs an operation like
    // this one to fire them.
    bannerLoadingSuccessfulMethod.Fire();
}
void AdController::BannerLoadingFailed() {
    bannerLoadingFailedMethod.Fire();
}
// A successful native load has no list of its own; this reaches the subscribers of
// SubscribeNativeBannerShowMethod.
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

}  // namespace ads
