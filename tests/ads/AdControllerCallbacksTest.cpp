/*
 * Checks, for every notification list in one table, that subscribing adds one registration and
 * that unsubscribing removes just that one. Each row pairs a list's subscribe and unsubscribe
 * functions with a controller call that makes the list fire. All rows go through the same sequence
 * on one shared controller: two subscribers join, the list fires, and after each removal it fires
 * again. The letters the subscribers append show who was called and in what order.
 */
#include "ads/AdController.h"

#include <gtest/gtest.h>

#include "ads/AdControllerFixture.h"

namespace {

using ads::AdController;
using ads::AdControllerProbe;
using testing_support::AdControllerTest;
using testing_support::Listener;

struct ListPair {
    const char* name;
    // Subscribing needs no controller because the lists are static, while firing goes through an
    // instance.
    std::function<void(const engine::Delegate<void()>&)> subscribe;
    std::function<void(const engine::Delegate<void()>&)> unsubscribe;
    std::function<void(AdController&)> fire;
};

TEST_F(AdControllerTest, EachListSubscribesAndUnsubscribesOneRegistration) {
    const ListPair lists[] = {
        {"gaveRewardMethod", &AdController::SubscribeGaveRewardMethod,
         &AdController::UnsubscribeGaveRewardMethod,
         [](AdController& c) {
             // DecideForReward feeds two lists, so the row sets the flag first: true reaches the
             // gave-reward list, and false, in the next row, the cancel list.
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
        // Both delegates stay in variables because the value given to subscribe is given again to
        // unsubscribe. They capture this pass's string by reference, so both must be off the
        // static list before the pass ends.
        const auto a = engine::Delegate<void()>::Lambda([&] { order += 'a'; });
        const auto b = engine::Delegate<void()>::Lambda([&] { order += 'b'; });
        list.subscribe(a);
        list.subscribe(b);
        // The first firing appends "ab", the second, without a, appends "b", and the third appends
        // nothing.
        list.fire(c);
        list.unsubscribe(a);
        list.fire(c);
        list.unsubscribe(b);
        list.fire(c);
        // Subscription order, then one registration less each time.
        EXPECT_EQ(order, "abb");
    }
}

}  // namespace
