// The checks over the real ad controller: a sound session breaks nothing, and a second reward
// decision for one show, made through the controller's public operation, is caught.

#include <gtest/gtest.h>

#include <string>

#include "adpolicy/AdConstants.h"
#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"
#include "app/AdLayerChecks.h"

namespace {

using ads::AdController;
using platform::AdFormat;

constexpr const char* kInterstitialUnit = "1123456789abcdef";
constexpr const char* kAppOpenUnit = "2123456789abcdef";
constexpr const char* kSharedUnit = "0123456789abc";

platform::AdInfo Show(std::uint64_t id) {
    platform::AdInfo info;
    info.showId = id;
    return info;
}

class AdLayerChecksTest : public testing_support::AdControllerTest {
  protected:
    AdLayerChecksTest() {
        ads::AdsIds::Values ids;
        ids.SDKKey = "k";
        ids.InterstitialAdUnitId = kInterstitialUnit;
        ids.AppOpenAdUnitId_MAX = kAppOpenUnit;
        ids.RewardedAdUnitId = kSharedUnit;
        ads::AdsIds::Set(ids);
    }

    std::size_t Broken() { return checks.invariants().violationCount(); }

    /// Made before the controller, so that the controller reaches the fake through it.
    app::AdLayerChecks checks{engine(), mediation};
};

TEST_F(AdLayerChecksTest, ASoundSessionOfEveryFullScreenFormatBreaksNothing) {
    AdController& c = Create();
    c.StartAdController();
    Frame();
    mediation.FireSdkInitialized();
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
        mediation.FireLoaded(format, format == AdFormat::Interstitial ? kInterstitialUnit
                                     : format == AdFormat::AppOpen    ? kAppOpenUnit
                                                                      : kSharedUnit);
        mediation.SetReady(format, true);
    }
    RunFor(adpolicy::AdConstants::adDelay + 1.0);

    c.ShowAd(AdController::AdType::INTERSTITIAL, "LevelComplete");
    Frames(30);
    mediation.FireHidden(AdFormat::Interstitial, kInterstitialUnit, Show(1));
    Frames(3);
    // The resume that follows an ad skips the app-open ad; the next one shows it.
    engine().SetApplicationPaused(true);
    engine().SetApplicationPaused(false);
    Frames(3);
    engine().SetApplicationPaused(true);
    engine().SetApplicationPaused(false);
    Frames(30);
    mediation.FireHidden(AdFormat::AppOpen, kAppOpenUnit, Show(2));
    RunFor(adpolicy::AdConstants::AdDelayReward + 1.0);

    c.ShowAd(AdController::AdType::REWARDED, "Reward");
    Frames(30);
    mediation.FireRewardReceived(kSharedUnit, {}, Show(3));
    mediation.FireHidden(AdFormat::Rewarded, kSharedUnit, Show(3));
    RunFor(2.0);

    EXPECT_EQ(mediation.calls.Count("ShowInterstitial"), 1);
    EXPECT_EQ(mediation.calls.Count("ShowAppOpenAd"), 1);
    EXPECT_EQ(mediation.calls.Count("ShowRewardedAd"), 1);
    EXPECT_EQ(Broken(), 0u) << checks.invariants().SummaryLine();
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
        EXPECT_FALSE(checks.timeline().Entries(format).empty()) << platform::ToString(format);
    }

    // A second decision for the show already decided, through the public operation.
    c.DecideForReward();
    ASSERT_EQ(Broken(), 1u);
    EXPECT_EQ(checks.invariants().violations()[0].rule, app::AdInvariants::Rule::OneRewardDecision);
}

}  // namespace
