// The controller's static callback lists: subscribe and unsubscribe, safe from any thread.

#include "ads/AdController.h"

namespace ads {

// --- Callback lists ---------------------------------------------------------------------------

void AdController::SubscribeBannerLoadingFailedMethod(const bannerLoadingFailed& callback) {
    // The method takes no lock of its own: thread safety rests on the list object, so new code
    // should go through the list's Subscribe and Unsubscribe as the pairs below do. An empty or
    // repeated callback is passed on as given, with no check here.
    bannerLoadingFailedMethod.Subscribe(callback);
}
// Subscribing returns no handle, so the callback itself identifies the entry to remove; the owner
// has to pass one that matches what it subscribed.
void AdController::UnsubscribeBannerLoadingFailedMethod(const bannerLoadingFailed& callback) {
    bannerLoadingFailedMethod.Unsubscribe(callback);
}
// Success and failure are separate lists, so a listener that follows both outcomes subscribes
// twice and has to unsubscribe twice.
void AdController::SubscribeBannerLoadingSuccessfulMethod(const bannerLoadingSuccessful& callback) {
    bannerLoadingSuccessfulMethod.Subscribe(callback);
}
void AdController::UnsubscribeBannerLoadingSuccessfulMethod(
    const bannerLoadingSuccessful& callback) {
    bannerLoadingSuccessfulMethod.Unsubscribe(callback);
}
// The native banner has lists of its own; a callback subscribed for banner failures is not added
// to this one.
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
// isSdkInitialized is not consulted here, so a listener that may arrive after initialisation
// should check the state for itself as well.
void AdController::SubscribeMaxSdkInitializationAddition(
    const maxSDKInitializationAddition& callback) {
    maxSdkInitializationAddition.Subscribe(callback);
}
void AdController::UnsubscribeMaxSdkInitializationAddition(
    const maxSDKInitializationAddition& callback) {
    maxSdkInitializationAddition.Unsubscribe(callback);
}
// Separate from cancelRewardedAdMethod and noRewardedVideoMethod, so a listener that must also
// handle those cases needs a subscription to each.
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
// Loading and showing each have a plain list and a failed list, four in all; removing a callback
// from one leaves its entries in the other three.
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
// Nothing here tests whether the configuration has already arrived, so subscribing early is the
// dependable order.
void AdController::SubscribeOnFirebaseRemoteConfigSuccess(const FirebaseRemoteConfig& callback) {
    onFirebaseRemoteConfigSuccess.Subscribe(callback);
}
void AdController::UnsubscribeOnFirebaseRemoteConfigSuccess(const FirebaseRemoteConfig& callback) {
    onFirebaseRemoteConfigSuccess.Unsubscribe(callback);
}
void AdController::SubscribeUpdateGameSoundMethod(const SoundDelegate& callback) {
    updateGameSoundMethod.Subscribe(callback);
}
// The lists are static and do not end with a controller instance, so a listener with a shorter
// life has to take itself off before it goes away.
void AdController::UnsubscribeUpdateGameSoundMethod(const SoundDelegate& callback) {
    updateGameSoundMethod.Unsubscribe(callback);
}

}  // namespace ads
