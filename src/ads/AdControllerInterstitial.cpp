// Interstitial ads.

#include <optional>
#include <string>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdsIds.h"
#include "ads/SdkEventBinding.h"
#include "analytics/QZAnalysisManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace ads {

// --- Readiness ---------------------------------------------------------------------------------

bool AdController::IsInterstitialReadyToLoad() const {
    return !AdsIds::InterstitialAdUnitId().empty() && adpolicy::AdConstants::shouldDisplayAds() &&
           adpolicy::AdConstants::showInterstitialAd && !isInterstitialAdisbeingLoaded &&
           isSdkInitialized;
}

bool AdController::IsInterstitialAdAvailable() const {
    return !InterstitialRefusal();
}

// --- Start, load, show ------------------------------------------------------------------------

void AdController::InitializeInterstitialAds() {
    if (!IsInterstitialReadyToLoad()) {
        return;
    }
    engine::Log::Info("-------- Initializing interstitial Ad --------");
    // The first interstitial can show no sooner than adDelay seconds from now.
    MarkInterstitialPace(PaceMark::StartUp);
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        return;
    }
    BindInterstitialEvents(SdkEventBinding(*sdk, true));
    interstitialEventsRegistered = true;
    LoadInterstitial();
}

void AdController::LoadInterstitial() {
    if (!IsInterstitialReadyToLoad()) {
        return;
    }
    // NOTE: a retry still waiting is this load now; left alone it would start a second chain of
    // retries beside the answer of this one.
    CancelInvoke("LoadInterstitial");
    isInterstitialAdisbeingLoaded = true;
    // NOTE: the watchdog. A load whose answer is lost would otherwise block every later load,
    // and with it the format, for the rest of the run.
    CancelInvoke("resetInterstitialAdisbeingLoaded");
    Invoke("resetInterstitialAdisbeingLoaded", kLoadWatchdogSeconds);
    if (platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>()) {
        sdk->LoadInterstitial(AdsIds::InterstitialAdUnitId());
    }
}

void AdController::resetInterstitialAdisbeingLoaded() {
    isInterstitialAdisbeingLoaded = false;
}

void AdController::ShowInterstitial(const std::string& adPlacement, AdOpportunity opportunity) {
    // NOTE: two guards beyond availability. With the handlers detached (the format was off at
    // start-up and ads were switched on later) nothing would hear the close, so the game would
    // stay muted. And while a full-screen ad is on screen (a rewarded ad the player asked for
    // during the level-end wait) a second one would cover it.
    std::optional<Refusal> refusal = InterstitialRefusal();
    if (!refusal && !interstitialEventsRegistered) {
        refusal = Refusal{AdReason::HandlersDetached};
    }
    if (!refusal && adpolicy::AdConstants::resumeFromAds) {
        refusal = Refusal{AdReason::AnotherFullScreenAd};
    }
    Decide(platform::AdFormat::Interstitial, opportunity, adPlacement,
           refusal ? AdVerdict::Refused : AdVerdict::Shown, refusal.value_or(Refusal{}));
    if (!refusal) {
        if (analytics::QZAnalysisManager::Instance) {
            analytics::QZAnalysisManager::Instance->AdAnalysis(AdType::INTERSTITIAL);
        }
        UpdateGameSound(false);
        adpolicy::AdConstants::resumeFromAds = true;
        BeginFullScreenShow(platform::AdFormat::Interstitial);
        if (platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>()) {
            sdk->ShowInterstitial(AdsIds::InterstitialAdUnitId(), adPlacement, std::nullopt);
        }
    } else {
        engine::Log::Info("-------- Interstitial Ad is not ready yet --------");
        LoadInterstitial();
    }
}

void AdController::unregisterInterstitialEvents() {
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        return;
    }
    BindInterstitialEvents(SdkEventBinding(*sdk, false));
    interstitialEventsRegistered = false;
}

void AdController::BindInterstitialEvents(const SdkEventBinding& b) {
    using platform::AdFormat;
    using platform::AdInfoEvent;
    b.AdInfo(AdFormat::Interstitial, AdInfoEvent::Loaded,
             platform::AdInfoHandler::Bind<&AdController::OnInterstitialLoadedEvent>(this, Life()));
    b.LoadFailed(AdFormat::Interstitial,
                 platform::AdLoadFailedHandler::Bind<&AdController::OnInterstitialFailedEvent>(
                     this, Life()));
    b.DisplayFailed(
        AdFormat::Interstitial,
        platform::AdDisplayFailedHandler::Bind<&AdController::InterstitialFailedToDisplayEvent>(
            this, Life()));
    b.AdInfo(
        AdFormat::Interstitial, AdInfoEvent::Hidden,
        platform::AdInfoHandler::Bind<&AdController::OnInterstitialDismissedEvent>(this, Life()));
    b.AdInfo(
        AdFormat::Interstitial, AdInfoEvent::RevenuePaid,
        platform::AdInfoHandler::Bind<&AdController::OnInterstitialRevenuePaidEvent>(this, Life()));
}

// --- Handlers ---------------------------------------------------------------------------------

void AdController::OnInterstitialLoadedEvent(const std::string& /*adUnitId*/,
                                             const platform::AdInfo& /*adInfo*/) {
    engine::Log::Info("-------- Interstitial loaded --------");
    NoteLoadAnswer(platform::AdFormat::Interstitial, std::nullopt);
    isInterstitialAdisbeingLoaded = false;
    CancelInvoke("resetInterstitialAdisbeingLoaded");
    interstitialRetryAttempt = 0;
}

void AdController::OnInterstitialFailedEvent(const std::string& /*adUnitId*/,
                                             const platform::MediationError& error) {
    const double delay = NextRetryDelay(interstitialRetryAttempt);
    engine::Log::Info(std::string("-------- Interstitial failed to load with error code: ") +
                      platform::ToString(error.code) + " --------");
    NoteLoadAnswer(platform::AdFormat::Interstitial, error.code);
    isInterstitialAdisbeingLoaded = false;
    CancelInvoke("resetInterstitialAdisbeingLoaded");
    CancelInvoke("LoadInterstitial");
    Invoke("LoadInterstitial", delay);
}

void AdController::InterstitialFailedToDisplayEvent(const std::string& /*adUnitId*/,
                                                    const platform::MediationError& error,
                                                    const platform::AdInfo& adInfo) {
    const std::string what = std::string("Interstitial failed to display with error code: ") +
                             platform::ToString(error.code);
    // NOTE: only the interstitial we asked to show ends here. A stray or repeated report would
    // turn the sound on and free the screen under whatever full-screen ad is up now.
    if (!IsShowOnScreen(platform::AdFormat::Interstitial, adInfo)) {
        LogIgnoredNotification(what);
        return;
    }
    interstitialShow.End();
    adpolicy::AdConstants::resumeFromAds = false;
    engine::Log::Info("-------- " + what + " --------");
    UpdateGameSound(true);
    LoadInterstitial();
}

void AdController::OnInterstitialDismissedEvent(const std::string& /*adUnitId*/,
                                                const platform::AdInfo& adInfo) {
    if (!IsShowOnScreen(platform::AdFormat::Interstitial, adInfo)) {
        LogIgnoredNotification("Interstitial dismissed");
        return;
    }
    adpolicy::AdConstants::IsAdWasShowing = true;
    engine::Log::Info("-------- Interstitial dismissed --------");
    EndInterstitialShow();
}

void AdController::EndInterstitialShow() {
    interstitialShow.End();
    adpolicy::AdConstants::resumeFromAds = false;
    // Pacing counts from the close, not from the show.
    MarkInterstitialPace(PaceMark::Close);
    UpdateGameSound(true);
    LoadInterstitial();
}

void AdController::OnInterstitialRevenuePaidEvent(const std::string& /*adUnitId*/,
                                                  const platform::AdInfo& adInfo) {
    // A report of the show on screen restarts its lost-close guard.
    IsShowOnScreen(platform::AdFormat::Interstitial, adInfo);
    engine::Log::Info("-------- Interstitial revenue paid --------");
    adpolicy::AdConstants::IsAdWasShowing = true;
    TrackAdRevenue("Interstitial", adInfo);
}

}  // namespace ads
