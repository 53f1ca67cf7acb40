#include "ads/AdController.h"

#include <gtest/gtest.h>

#include "ads/AdControllerFixture.h"

namespace {

using ads::AdController;
using ads::AdControllerProbe;
using testing_support::AdControllerTest;
using testing_support::Listener;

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

}  // namespace
