// Rewarded ads: loading, the reward decision at the close, the ad-unavailable alert.

#include "ads/AdController.h"

#include "adpolicy/AdConstants.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/NativeAlert.h"

namespace ads {

// --- Loading ----------------------------------------------------------------------------------

// NOTE: nothing loads until the rewarded format is built; a retry scheduled now runs and does
// nothing.
void AdController::LoadRewardedAd() {}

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

}  // namespace ads
