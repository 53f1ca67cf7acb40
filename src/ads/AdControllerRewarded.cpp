// Rewarded ads: loading with its watchdog, pacing, the show, the reward decision at the close, the
// ad-unavailable alert.

#include <optional>
#include <string>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdsIds.h"
#include "ads/SdkEventBinding.h"
#include "analytics/QZAnalysisManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/NativeAlert.h"

namespace ads {
// --- Readiness ---------------------------------------------------------------------------------

bool AdController::IsRewardedAdReadyToLoad() const {
    return !AdsIds::RewardedAdUnitId().empty() && adpolicy::AdConstants::showRewardedAd &&
           !isRewardedAdisbeingLoaded && isSdkInitialized;
}

bool AdController::IsRewardedAdAvailable() const {
    return !RewardedRefusal();
}

void AdController::ResetRewardedTime() {
    MarkRewardedPace(PaceMark::Reset);
}

void AdController::MarkRewardedPace(PaceMark since) {
    currentTime_Rewarded = engine().time().Now();
    rewardedPaceMark = since;
}

// --- Start, load, show ------------------------------------------------------------------------

void AdController::InitializeRewardedAds() {
    if (!IsRewardedAdReadyToLoad()) {
        return;
    }
    engine::Log::Info("-------- Initializing Rewarded Ad --------");
    MarkRewardedPace(PaceMark::StartUp);
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        return;
    }
    BindRewardedEvents(SdkEventBinding(*sdk, true));
    rewardedEventsRegistered = true;
    LoadRewardedAd();
}

void AdController::LoadRewardedAd() {
    if (!IsRewardedAdReadyToLoad()) {
        return;
    }
    // NOTE: a retry still waiting is this load now; left alone it would start a second chain of
    // retries beside the answer of this one.
    CancelInvoke("LoadRewardedAd");
    isRewardedAdisbeingLoaded = true;
    // The watchdog: a load whose answer never comes stops blocking new loads after a minute.
    Invoke("resetRewardedAdisbeingLoaded", kLoadWatchdogSeconds);
    if (platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>()) {
        sdk->LoadRewardedAd(AdsIds::RewardedAdUnitId());
    }
}

void AdController::resetRewardedAdisbeingLoaded() {
    isRewardedAdisbeingLoaded = false;
}

void AdController::ShowRewardedAd(const std::string& adPlacement, AdOpportunity opportunity) {
    // NOTE: a second request while our ad is on screen (a double tap on the reward button) is
    // the same request. Going on would clear a reward already earned and ask the SDK for a
    // second show, whose failure would turn the sound on over the ad on screen.
    if (rewardedShow.showing()) {
        Decide(platform::AdFormat::Rewarded, opportunity, adPlacement, AdVerdict::Refused,
               {AdReason::AlreadyShowing});
        engine::Log::Info("-------- Rewarded Ad is already showing --------");
        return;
    }
    // NOTE: two guards beyond availability, as for the interstitial. With the handlers detached
    // nothing would hear the close (the sound would stay off, no reward would be decided). And
    // while another full-screen ad is on screen this one would cover it.
    std::optional<Refusal> refusal = RewardedRefusal();
    if (!refusal && !rewardedEventsRegistered) {
        refusal = Refusal{AdReason::HandlersDetached};
    }
    if (!refusal && adpolicy::AdConstants::resumeFromAds) {
        refusal = Refusal{AdReason::AnotherFullScreenAd};
    }
    const bool canShow = !refusal;
    Decide(platform::AdFormat::Rewarded, opportunity, adPlacement,
           canShow ? AdVerdict::Shown : AdVerdict::Refused, refusal.value_or(Refusal{}));
    // A close still waiting for a late reward is decided before a new ad is shown: one
    // decision per close, in order. A refused request leaves the wait alone, and a show
    // released by the lost-close guard keeps waiting for its own close.
    if (canShow && openReward && openReward->closed) {
        SettleReward();
    }
    adpolicy::AdConstants::sawRewarded = false;
    if (canShow) {
        if (analytics::QZAnalysisManager::Instance) {
            analytics::QZAnalysisManager::Instance->AdAnalysis(AdType::REWARDED);
        }
        UpdateGameSound(false);
        adpolicy::AdConstants::resumeFromAds = true;
        BeginFullScreenShow(platform::AdFormat::Rewarded);
        if (platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>()) {
            sdk->ShowRewardedAd(AdsIds::RewardedAdUnitId(), adPlacement, std::nullopt);
        }
    } else {
        engine::Log::Info("-------- Rewarded Ad is not ready yet --------");
        NoAdAvailable();
        LoadRewardedAd();
    }
}

void AdController::unregisterRewardedEvents() {
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        return;
    }
    BindRewardedEvents(SdkEventBinding(*sdk, false));
    rewardedEventsRegistered = false;
}

void AdController::BindRewardedEvents(const SdkEventBinding& b) {
    using platform::AdFormat;
    using platform::AdInfoEvent;
    b.AdInfo(AdFormat::Rewarded, AdInfoEvent::Loaded,
             platform::AdInfoHandler::Bind<&AdController::OnRewardedAdLoadedEvent>(this, Life()));
    b.LoadFailed(
        AdFormat::Rewarded,
        platform::AdLoadFailedHandler::Bind<&AdController::OnRewardedAdFailedEvent>(this, Life()));
    b.DisplayFailed(
        AdFormat::Rewarded,
        platform::AdDisplayFailedHandler::Bind<&AdController::OnRewardedAdFailedToDisplayEvent>(
            this, Life()));
    b.AdInfo(
        AdFormat::Rewarded, AdInfoEvent::Displayed,
        platform::AdInfoHandler::Bind<&AdController::OnRewardedAdDisplayedEvent>(this, Life()));
    b.AdInfo(AdFormat::Rewarded, AdInfoEvent::Clicked,
             platform::AdInfoHandler::Bind<&AdController::OnRewardedAdClickedEvent>(this, Life()));
    b.AdInfo(
        AdFormat::Rewarded, AdInfoEvent::Hidden,
        platform::AdInfoHandler::Bind<&AdController::OnRewardedAdDismissedEvent>(this, Life()));
    b.RewardReceived(
        platform::AdRewardHandler::Bind<&AdController::OnRewardedAdReceivedRewardEvent>(this,
                                                                                        Life()));
    b.AdInfo(
        AdFormat::Rewarded, AdInfoEvent::RevenuePaid,
        platform::AdInfoHandler::Bind<&AdController::OnRewardedAdRevenuePaidEvent>(this, Life()));
}

// --- Handlers ---------------------------------------------------------------------------------

void AdController::OnRewardedAdLoadedEvent(const std::string& /*adUnitId*/,
                                           const platform::AdInfo& /*adInfo*/) {
    engine::Log::Info("-------- Rewarded ad loaded --------");
    NoteLoadAnswer(platform::AdFormat::Rewarded, std::nullopt);
    isRewardedAdisbeingLoaded = false;
    CancelInvoke("resetRewardedAdisbeingLoaded");
    rewardedRetryAttempt = 0;
}

void AdController::OnRewardedAdFailedEvent(const std::string& /*adUnitId*/,
                                           const platform::MediationError& error) {
    const double delay = NextRetryDelay(rewardedRetryAttempt);
    engine::Log::Info(std::string("-------- Rewarded ad failed to load with error code: ") +
                      platform::ToString(error.code) + " --------");
    NoteLoadAnswer(platform::AdFormat::Rewarded, error.code);
    isRewardedAdisbeingLoaded = false;
    CancelInvoke("resetRewardedAdisbeingLoaded");
    CancelInvoke("LoadRewardedAd");
    Invoke("LoadRewardedAd", delay);
}

void AdController::OnRewardedAdFailedToDisplayEvent(const std::string& /*adUnitId*/,
                                                    const platform::MediationError& error,
                                                    const platform::AdInfo& adInfo) {
    const std::string what = std::string("Rewarded ad failed to display with error code: ") +
                             platform::ToString(error.code);
    // NOTE: only the ad we asked to show ends here. A failure report for anything else (a
    // repeat, or one after the close) would turn the sound on and free the screen under
    // whatever full-screen ad is up now, and tell the game of a request it did not make.
    if (!IsShowOnScreen(platform::AdFormat::Rewarded, adInfo)) {
        if (openReward && !openReward->closed && IsForOpenReward(adInfo.showId)) {
            // The show the lost-close guard released never played: it earns nothing, and no
            // decision is taken for a show that failed.
            engine::Log::Info("-------- " + what + " --------");
            openReward.reset();
            return;
        }
        LogIgnoredNotification(what);
        return;
    }
    rewardedShow.End();
    adpolicy::AdConstants::resumeFromAds = false;
    engine::Log::Info("-------- " + what + " --------");
    UpdateGameSound(true);
    NoAdAvailable();
    LoadRewardedAd();
}

void AdController::OnRewardedAdDisplayedEvent(const std::string& /*adUnitId*/,
                                              const platform::AdInfo& adInfo) {
    if (!IsShowOnScreen(platform::AdFormat::Rewarded, adInfo)) {
        LogIgnoredNotification("Rewarded ad displayed");
        return;
    }
    engine::Log::Info("-------- Rewarded ad displayed --------");
    adpolicy::AdConstants::IsAdWasShowing = true;
}

void AdController::OnRewardedAdClickedEvent(const std::string& /*adUnitId*/,
                                            const platform::AdInfo& adInfo) {
    // A report of the show on screen restarts its lost-close guard.
    IsShowOnScreen(platform::AdFormat::Rewarded, adInfo);
    engine::Log::Info("-------- Rewarded ad clicked --------");
}

void AdController::OnRewardedAdDismissedEvent(const std::string& /*adUnitId*/,
                                              const platform::AdInfo& adInfo) {
    // NOTE: a close is decided once. A repeated close notification (or one with no show of
    // ours) is only logged: it must not decide again, nor turn the sound on under another ad.
    if (IsShowOnScreen(platform::AdFormat::Rewarded, adInfo)) {
        engine::Log::Info("-------- Rewarded ad dismissed --------");
        EndRewardedShow(true);
        return;
    }
    // The close of a show that the lost-close guard released: it decides that show's reward.
    if (openReward && !openReward->closed && IsForOpenReward(adInfo.showId)) {
        engine::Log::Info("-------- Rewarded ad dismissed --------");
        CloseOpenReward();
        return;
    }
    LogIgnoredNotification("Rewarded ad dismissed");
}

void AdController::EndRewardedShow(bool closed) {
    const std::uint64_t showId = rewardedShow.id();
    rewardedShow.End();
    adpolicy::AdConstants::resumeFromAds = false;
    // Pacing counts from the close.
    MarkRewardedPace(PaceMark::Close);
    UpdateGameSound(true);
    if (closed) {
        adpolicy::AdConstants::IsAdWasShowing = true;
    }
    // A show whose decision is still open is decided before this one takes its place.
    if (openReward) {
        SettleReward();
    }
    openReward = OpenReward{showId, adpolicy::AdConstants::sawRewarded, false, ++openRewardCount};
    if (closed) {
        CloseOpenReward();
    }
    LoadRewardedAd();
}

void AdController::CloseOpenReward() {
    openReward->closed = true;
    if (openReward->earned) {
        SettleReward();
        return;
    }
    // The reward notification may come just after the close: wait for it a moment before
    // the reward is cancelled, so that a reward the user earned is not lost.
    StartSequence(AwaitLateReward(openReward->serial));
}

bool AdController::IsForOpenReward(std::uint64_t showId) const {
    if (!openReward) {
        return false;
    }
    if (showId != 0 && openReward->showId == showId) {
        return true;
    }
    // Without identifiers on both sides, only while no other show of ours is on screen.
    return !rewardedShow.showing() && (showId == 0 || openReward->showId == 0);
}

void AdController::OnRewardedAdReceivedRewardEvent(const std::string& /*adUnitId*/,
                                                   const platform::AdReward& /*reward*/,
                                                   const platform::AdInfo& adInfo) {
    engine::Log::Info("-------- Rewarded ad received reward --------");
    if (IsShowOnScreen(platform::AdFormat::Rewarded, adInfo)) {
        adpolicy::AdConstants::sawRewarded = true;
        return;
    }
    if (IsForOpenReward(adInfo.showId)) {
        openReward->earned = true;
        adpolicy::AdConstants::sawRewarded = true;
        if (openReward->closed) {
            SettleReward();
        }
        return;
    }
    // No show is waiting for it. With no ad of ours on screen the flag stays set until the
    // next show request clears it; a report for another show leaves the one on screen alone.
    if (!rewardedShow.showing()) {
        adpolicy::AdConstants::sawRewarded = true;
    }
}

void AdController::OnRewardedAdRevenuePaidEvent(const std::string& /*adUnitId*/,
                                                const platform::AdInfo& adInfo) {
    // A report of the show on screen restarts its lost-close guard.
    IsShowOnScreen(platform::AdFormat::Rewarded, adInfo);
    engine::Log::Info("-------- Rewarded ad revenue paid --------");
    adpolicy::AdConstants::IsAdWasShowing = true;
    TrackAdRevenue("Rewarded", adInfo);
}

// --- Reward outcome ---------------------------------------------------------------------------

void AdController::SettleReward() {
    const bool earned = openReward->earned;
    openReward.reset();
    DecideReward(earned);
}

engine::Task AdController::AwaitLateReward(std::uint64_t decision) {
    // Real time: a game that stops its time scale while the ad is up still gets its answer.
    co_await engine::WaitForSecondsRealtime{kLateRewardGraceSeconds};
    if (openReward && openReward->closed && openReward->serial == decision) {
        SettleReward();
    }
}

void AdController::DecideForReward() {
    DecideReward(adpolicy::AdConstants::sawRewarded);
}

void AdController::DecideReward(bool earned) {
    if (earned) {
        GaveReward();
    } else {
        CancelReward();
    }
}

void AdController::GaveReward() {
    if (shouldResetIntersititialTimeOnReward) {
        MarkInterstitialPace(PaceMark::Reward);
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

}  // namespace ads
