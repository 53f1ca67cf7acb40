// App-open ads: the splash showing from the second launch, the foreground hook, loads and their
// back-off.

#include <optional>
#include <string>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdsIds.h"
#include "ads/SdkEventBinding.h"
#include "analytics/FbRemoteValues.h"
#include "analytics/QZAnalysisManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace ads {
namespace {

/// The index of the splash scene in the scene list.
constexpr int kSplashSceneIndex = 0;

/// An app-open log line: the text framed the way every app-open line is.
void LogAppOpen(const std::string& text) {
    engine::Log::Info("=============> " + text + " <===============");
}

}  // namespace

// --- Readiness ---------------------------------------------------------------------------------

bool AdController::IsAppOpenAdReadyToLoad() const {
    return !AdsIds::AppOpenAdUnitId_MAX().empty() && adpolicy::AdConstants::shouldDisplayAds() &&
           adpolicy::AdConstants::showApplovinAppOpen && !isAppOpenAdisbeingLoaded &&
           isSdkInitialized;
}

bool AdController::IsAppOpenAdAvailable() const {
    const std::string adUnit = AdsIds::AppOpenAdUnitId_MAX();
    if (adUnit.empty()) {
        return false;
    }
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk || !sdk->IsAppOpenAdReady(adUnit)) {
        return false;
    }
    if (!adpolicy::AdConstants::shouldDisplayAds() || !adpolicy::AdConstants::showApplovinAppOpen) {
        return false;
    }
    if (engine().time().Now() < currentTime_AppOpenAd.AddSeconds(adpolicy::AdConstants::adDelay)) {
        return false;
    }
    return isSdkInitialized;
}

void AdController::ResetAppOpenTime() {
    currentTime_AppOpenAd = engine().time().Now();
}

// --- Start, load, show ------------------------------------------------------------------------

void AdController::InitializeAppOpenAds() {
    if (!IsAppOpenAdReadyToLoad()) {
        return;
    }
    engine::Log::Info("-------- Initializing App Open Ad --------");
    ResetAppOpenTime();
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        return;
    }
    // These stay attached for the run: the tear-down leaves them.
    BindAppOpenEvents(SdkEventBinding(*sdk, true));
    appOpenEventsRegistered = true;
    reloadAppOpen();
}

void AdController::BindAppOpenEvents(const SdkEventBinding& b) {
    using platform::AdFormat;
    using platform::AdInfoEvent;
    b.AdInfo(AdFormat::AppOpen, AdInfoEvent::Hidden,
             platform::AdInfoHandler::Bind<&AdController::OnAppOpenDismissedEvent>(this, Life()));
    b.AdInfo(AdFormat::AppOpen, AdInfoEvent::Loaded,
             platform::AdInfoHandler::Bind<&AdController::OnAppOpenLoadedEvent>(this, Life()));
    b.LoadFailed(
        AdFormat::AppOpen,
        platform::AdLoadFailedHandler::Bind<&AdController::OnAppOpenLoadFailedEvent>(this, Life()));
    b.DisplayFailed(
        AdFormat::AppOpen,
        platform::AdDisplayFailedHandler::Bind<&AdController::OnAppOpenDisplayFailedEvent>(this,
                                                                                           Life()));
    b.AdInfo(AdFormat::AppOpen, AdInfoEvent::RevenuePaid,
             platform::AdInfoHandler::Bind<&AdController::OnAppOpenPaidEvent>(this, Life()));
}

void AdController::reloadAppOpen() {
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        return;
    }
    // NOTE: without the handlers no answer can clear an in-flight flag, so none is kept: each
    // request loads.
    if (!appOpenEventsRegistered) {
        sdk->LoadAppOpenAd(AdsIds::AppOpenAdUnitId_MAX());
        return;
    }
    // NOTE: with them, one load at a time. A load in flight is not asked for again, and a retry
    // still waiting is this load now (left alone, retry chains would run side by side). The
    // watchdog gives up a load whose answer is lost, which would otherwise end the format.
    if (isAppOpenAdisbeingLoaded) {
        return;
    }
    CancelInvoke("reloadAppOpen");
    isAppOpenAdisbeingLoaded = true;
    CancelInvoke("resetAppOpenAdisbeingLoaded");
    Invoke("resetAppOpenAdisbeingLoaded", kLoadWatchdogSeconds);
    sdk->LoadAppOpenAd(AdsIds::AppOpenAdUnitId_MAX());
}

void AdController::resetAppOpenAdisbeingLoaded() {
    isAppOpenAdisbeingLoaded = false;
}

void AdController::ShowAppLovinAppOpen() {
    ShowAppLovinAppOpen(AdOpportunity::Request);
}

void AdController::ShowAppLovinAppOpen(AdOpportunity opportunity) {
    const auto refuse = [&](Refusal refusal) {
        Decide(platform::AdFormat::AppOpen, opportunity, {}, AdVerdict::Refused, refusal);
    };
    // The return to the foreground that follows a full-screen ad is skipped once.
    if (adpolicy::AdConstants::IsAdWasShowing) {
        adpolicy::AdConstants::IsAdWasShowing = false;
        refuse({AdReason::JustAfterFullScreenAd});
        return;
    }
    if (!adpolicy::AdConstants::shouldDisplayAds()) {
        refuse({AdReason::AdsRemoved});
        return;
    }
    // NOTE: never over another full-screen ad. The resume that an interstitial's own screen
    // causes can come before its close is reported, while nothing has set IsAdWasShowing yet.
    if (adpolicy::AdConstants::resumeFromAds) {
        refuse({AdReason::AnotherFullScreenAd});
        return;
    }
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        refuse({AdReason::NoSdk});
        return;
    }
    const std::string adUnit = AdsIds::AppOpenAdUnitId_MAX();
    if (sdk->IsAppOpenAdReady(adUnit)) {
        Decide(platform::AdFormat::AppOpen, opportunity, {}, AdVerdict::Shown, {});
        if (analytics::QZAnalysisManager::Instance) {
            analytics::QZAnalysisManager::Instance->AdAnalysis(AdType::OPEN_AD_MAX);
        }
        adpolicy::AdConstants::IsAdWasShowing = true;
        // NOTE: the app-open ad marks the screen taken, as the other full-screen ads do, so
        // that no interstitial or rewarded ad is put over it. Only with its handlers attached
        // (the format was on at start-up): without them no close would free the screen.
        if (appOpenEventsRegistered) {
            adpolicy::AdConstants::resumeFromAds = true;
            BeginFullScreenShow(platform::AdFormat::AppOpen);
        }
        sdk->ShowAppOpenAd(adUnit, std::nullopt, std::nullopt);
    } else {
        refuse(adUnit.empty() ? Refusal{AdReason::NoAdUnit}
                              : NotReadyReason(platform::AdFormat::AppOpen, true,
                                               adpolicy::AdConstants::showApplovinAppOpen));
        engine::Log::Info("Load App Open Ad");
        reloadAppOpen();
    }
}

// --- The foreground hook ----------------------------------------------------------------------

void AdController::OnApplicationPause(bool paused) {
    if (paused) {
        return;
    }
    LogAppOpen("Calling App Open Ads");
    if (analytics::FbRemoteValues::openAdEnabled) {
        ShowAppLovinAppOpen(AdOpportunity::Resume);
    } else {
        Decide(platform::AdFormat::AppOpen, AdOpportunity::Resume, {}, AdVerdict::Refused,
               {AdReason::RemoteSwitchOff});
    }
}

// --- Handlers ---------------------------------------------------------------------------------

void AdController::OnAppOpenLoadedEvent(const std::string& /*adUnitId*/,
                                        const platform::AdInfo& /*adInfo*/) {
    NoteLoadAnswer(platform::AdFormat::AppOpen, std::nullopt);
    isAppOpenAdisbeingLoaded = false;
    CancelInvoke("resetAppOpenAdisbeingLoaded");
    // From the second launch on, the first load that completes on the splash scene shows.
    if (engine().activeSceneIndex() == kSplashSceneIndex && showMaxOpenAdOnSplashSecondTime) {
        if (analytics::FbRemoteValues::openAdEnabled) {
            ShowAppLovinAppOpen(AdOpportunity::Splash);
        } else {
            Decide(platform::AdFormat::AppOpen, AdOpportunity::Splash, {}, AdVerdict::Refused,
                   {AdReason::RemoteSwitchOff});
        }
        showMaxOpenAdOnSplashSecondTime = false;
    }
    LogAppOpen("Loaded App Open Ads");
}

void AdController::OnAppOpenLoadFailedEvent(const std::string& /*adUnitId*/,
                                            const platform::MediationError& error) {
    NoteLoadAnswer(platform::AdFormat::AppOpen, error.code);
    isAppOpenAdisbeingLoaded = false;
    CancelInvoke("resetAppOpenAdisbeingLoaded");
    LogAppOpen("Load Failed App Open Ads");
    // NOTE: the count is never set back, so the back-off grows over the whole run.
    CancelInvoke("reloadAppOpen");
    Invoke("reloadAppOpen", NextRetryDelay(appOpenRetryAttempt));
}

void AdController::OnAppOpenDisplayFailedEvent(const std::string& /*adUnitId*/,
                                               const platform::MediationError& /*error*/,
                                               const platform::AdInfo& adInfo) {
    // NOTE: only the app-open ad we asked to show ends here; a stray report would free the
    // screen under another full-screen ad and let the next resume show over it.
    if (!IsShowOnScreen(platform::AdFormat::AppOpen, adInfo)) {
        LogAppOpen("Display Failed App Open Ads for no show of ours on screen: ignored");
        return;
    }
    LogAppOpen("Display Failed App Open Ads");
    adpolicy::AdConstants::IsAdWasShowing = false;
    EndAppOpenShow();
}

void AdController::OnAppOpenDismissedEvent(const std::string& /*adUnitId*/,
                                           const platform::AdInfo& adInfo) {
    if (!IsShowOnScreen(platform::AdFormat::AppOpen, adInfo)) {
        LogAppOpen("Closed App Open Ads for no show of ours on screen: ignored");
        return;
    }
    // The screen is free again whatever the reload rule says below.
    EndAppOpenShow();
    if (!IsAppOpenAdReadyToLoad()) {
        return;
    }
    LogAppOpen("Closed App Open Ads");
    ResetAppOpenTime();
    reloadAppOpen();
}

void AdController::EndAppOpenShow() {
    if (appOpenShow.showing()) {
        appOpenShow.End();
        adpolicy::AdConstants::resumeFromAds = false;
    }
}

void AdController::OnAppOpenPaidEvent(const std::string& /*adUnitId*/,
                                      const platform::AdInfo& adInfo) {
    // A report of the show on screen restarts its lost-close guard.
    IsShowOnScreen(platform::AdFormat::AppOpen, adInfo);
    LogAppOpen("App Open Ads Renevue Paid");
    TrackAdRevenue("App_Open", adInfo);
}

}  // namespace ads
