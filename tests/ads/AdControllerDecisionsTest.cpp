// The decision the controller states at each ad opportunity, with its reason.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "adpolicy/AdSwitchRules.h"
#include "ads/AdController.h"
#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"
#include "analytics/FbRemoteValues.h"

namespace {

using adpolicy::AdConstants;
using ads::AdController;
using ads::AdControllerProbe;
using ads::AdDecision;
using ads::AdOpportunity;
using platform::AdFormat;
using platform::MediationError;
using platform::MediationErrorCode;

constexpr const char* kInterstitial = "fedcba9876543210";
constexpr const char* kRewarded = "0a1b2c3d4e5f6";
constexpr const char* kAppOpen = "0123456789abcdef";
constexpr const char* kBanner = "00112233445566";

class DecisionsFixture;

/// One ad opportunity and the decision it must get.
struct Case {
    const char* name;
    /// Brings the controller to the state of the case and asks once.
    void (*run)(DecisionsFixture&);
    AdFormat format;
    const char* verdict;
    const char* code;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DecisionsFixture : public testing_support::AdControllerTest {
  public:
    DecisionsFixture() {
        ads::AdsIds::Values ids;
        ids.InterstitialAdUnitId = kInterstitial;
        ids.RewardedAdUnitId = kRewarded;
        ids.AppOpenAdUnitId_MAX = kAppOpen;
        ids.BannerAdUnitId = kBanner;
        ads::AdsIds::Set(ids);
        AdController::SubscribeAdDecisionMethod(listener_);
    }
    ~DecisionsFixture() override { AdController::UnsubscribeAdDecisionMethod(listener_); }

    using AdControllerTest::Create;
    using AdControllerTest::engine;
    using AdControllerTest::RunFor;
    using AdControllerTest::Started;
    using AdControllerTest::SwitchAdsOff;
    using SystemFixture::mediation;

    /// Started, with the full-screen formats initialised: each has a load out.
    AdController& Initialised() {
        AdController& c = Started();
        AdControllerProbe::InitializeInterstitialAds(c);
        AdControllerProbe::InitializeRewardedAds(c);
        AdControllerProbe::InitializeAppOpenAds(c);
        return c;
    }
    /// Each full-screen format's load answered with an ad, and every pause passed.
    AdController& AllLoaded() {
        AdController& c = Initialised();
        for (const auto& [format, unit] :
             {std::pair{AdFormat::Interstitial, kInterstitial},
              std::pair{AdFormat::Rewarded, kRewarded}, std::pair{AdFormat::AppOpen, kAppOpen}}) {
            mediation.SetReady(format, true);
            mediation.FireLoaded(format, unit);
        }
        RunFor(3.0);
        return c;
    }

    std::vector<AdDecision> decisions;

  private:
    void Heard(const AdDecision& d) { decisions.push_back(d); }
    AdController::AdDecisionDelegate listener_ =
        AdController::AdDecisionDelegate::Bind<&DecisionsFixture::Heard>(this);
};

class DecisionsTest : public DecisionsFixture, public testing::WithParamInterface<Case> {};

void LevelBreak(AdController& c) {
    c.ShowAd(AdController::AdType::INTERSTITIAL, "LevelComplete", AdOpportunity::LevelBreak);
}
void RewardButton(AdController& c) {
    c.ShowAd(AdController::AdType::REWARDED, "reward_button");
}

const Case kCases[] = {
    {"a loaded interstitial past its pause",
     +[](DecisionsFixture& t) { LevelBreak(t.AllLoaded()); }, AdFormat::Interstitial, "shown",
     "shown"},
    {"the SDK has not started", +[](DecisionsFixture& t) { LevelBreak(t.Create()); },
     AdFormat::Interstitial, "refused", "sdk_not_initialised"},
    {"a load in flight", +[](DecisionsFixture& t) { LevelBreak(t.Initialised()); },
     AdFormat::Interstitial, "refused", "load_in_flight"},
    {"the last load found no fill",
     +[](DecisionsFixture& t) {
         AdController& c = t.Initialised();
         t.mediation.FireLoadFailed(AdFormat::Interstitial, kInterstitial,
                                    MediationError{MediationErrorCode::NoFill, "none"});
         LevelBreak(c);
     },
     AdFormat::Interstitial, "refused", "not_loaded"},
    {"the last load had no network",
     +[](DecisionsFixture& t) {
         AdController& c = t.Initialised();
         t.mediation.FireLoadFailed(AdFormat::Interstitial, kInterstitial,
                                    MediationError{MediationErrorCode::NoNetwork, "off"});
         LevelBreak(c);
     },
     AdFormat::Interstitial, "refused", "no_network"},
    {"ads removed by the user",
     +[](DecisionsFixture& t) {
         AdController& c = t.AllLoaded();
         t.SwitchAdsOff();
         LevelBreak(c);
     },
     AdFormat::Interstitial, "refused", "ads_removed"},
    {"interstitials switched off after start-up",
     +[](DecisionsFixture& t) {
         AdController& c = t.AllLoaded();
         AdConstants::showInterstitialAd = false;
         LevelBreak(c);
     },
     AdFormat::Interstitial, "refused", "switched_off"},
    {"another full-screen ad on screen",
     +[](DecisionsFixture& t) {
         AdController& c = t.AllLoaded();
         RewardButton(c);
         LevelBreak(c);
     },
     AdFormat::Interstitial, "refused", "another_full_screen_ad"},
    {"the rewarded ad asked for twice",
     +[](DecisionsFixture& t) {
         AdController& c = t.AllLoaded();
         RewardButton(c);
         RewardButton(c);
     },
     AdFormat::Rewarded, "refused", "already_showing"},
    {"the rewarded ad's pause after its close",
     +[](DecisionsFixture& t) {
         AdController& c = t.AllLoaded();
         RewardButton(c);
         t.mediation.FireHidden(AdFormat::Rewarded, kRewarded);
         AdConstants::AdDelayReward = 30;
         RewardButton(c);
     },
     AdFormat::Rewarded, "refused", "paced"},
    {"the resume right after a full-screen ad",
     +[](DecisionsFixture& t) {
         AdController& c = t.AllLoaded();
         AdConstants::IsAdWasShowing = true;
         c.ShowAppLovinAppOpen(AdOpportunity::Resume);
     },
     AdFormat::AppOpen, "refused", "just_after_full_screen_ad"},
    {"the app-open ad switched off remotely",
     +[](DecisionsFixture& t) {
         t.AllLoaded();
         analytics::FbRemoteValues::openAdEnabled = false;
         t.engine().SetApplicationPaused(true);
         t.engine().SetApplicationPaused(false);
     },
     AdFormat::AppOpen, "refused", "remote_switch_off"},
    {"the menu's banner before the SDK starts",
     +[](DecisionsFixture& t) {
         t.Create().ShowBannerAd(AdController::BannerAdTypes::BANNER, false,
                                 AdOpportunity::MenuBanner);
     },
     AdFormat::Banner, "deferred", "awaiting_sdk"},
    {"a banner that was never made",
     +[](DecisionsFixture& t) {
         t.Started().ShowBannerAd(AdController::BannerAdTypes::BANNER, false,
                                  AdOpportunity::MenuBanner);
     },
     AdFormat::Banner, "refused", "no_view"},
    {"banners off by the device policy when the SDK started",
     +[](DecisionsFixture& t) {
         AdConstants::showBannerAd = false;
         AdController& c = t.Started();
         AdControllerProbe::InitializeBannerAds(c);
         c.ShowBannerAd(AdController::BannerAdTypes::BANNER, false, AdOpportunity::MenuBanner);
     },
     AdFormat::Banner, "refused", "switched_off"},
};

TEST_P(DecisionsTest, TheDecisionNamesItsReasonByCode) {
    const Case& c = GetParam();
    c.run(*this);
    ASSERT_FALSE(decisions.empty());
    const AdDecision& d = decisions.back();
    EXPECT_EQ(d.format, c.format);
    EXPECT_STREQ(ads::ToCode(d.verdict), c.verdict);
    EXPECT_STREQ(ads::ToCode(d.reason), c.code) << d.reasonText;
    EXPECT_FALSE(d.reasonText.empty());
}

INSTANTIATE_TEST_SUITE_P(Reasons, DecisionsTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) {
                             std::string name;
                             for (const char* p = param.param.code; *p; ++p) {
                                 name += *p == '_' ? "" : std::string(1, *p);
                             }
                             return name + std::to_string(param.index);
                         });

/// A show refused for its format's pause, and how its reason must end: whose pause it is and
/// what it counts from (each full-screen format is paced on its own).
struct PacedCase {
    const char* name;
    void (*run)(DecisionsFixture&);
    const char* reasonEnds;
};

void PrintTo(const PacedCase& c, std::ostream* os) {
    *os << c.name;
}

class PacedReasonTest : public DecisionsFixture, public testing::WithParamInterface<PacedCase> {};

const PacedCase kPacedCases[] = {
    {"interstitial_after_start_up",
     +[](DecisionsFixture& t) {
         AdConstants::adDelay = 30;
         LevelBreak(t.AllLoaded());
     },
     " s left of the interstitials' 30 s pause, counted from their start-up"},
    {"interstitial_after_the_last_close",
     +[](DecisionsFixture& t) {
         AdController& c = t.AllLoaded();
         LevelBreak(c);
         t.mediation.FireHidden(AdFormat::Interstitial, kInterstitial);
         AdConstants::adDelay = 30;
         LevelBreak(c);
     },
     " s left of the interstitials' 30 s pause, counted from the last one's close"},
    {"interstitial_after_a_reward",
     +[](DecisionsFixture& t) {
         AdController& c = t.AllLoaded();
         c.shouldResetIntersititialTimeOnReward = true;
         RewardButton(c);
         t.mediation.FireRewardReceived(kRewarded);
         t.mediation.FireHidden(AdFormat::Rewarded, kRewarded);
         AdConstants::adDelay = 30;
         LevelBreak(c);
     },
     " s left of the interstitials' 30 s pause, counted from the last reward granted"},
    {"rewarded_after_the_last_close",
     +[](DecisionsFixture& t) {
         AdController& c = t.AllLoaded();
         RewardButton(c);
         t.mediation.FireHidden(AdFormat::Rewarded, kRewarded);
         AdConstants::AdDelayReward = 30;
         RewardButton(c);
     },
     " s left of the rewarded ads' 30 s pause, counted from the last one's close"},
};

TEST_P(PacedReasonTest, ThePacedReasonNamesTheFormatsPauseAndWhatItCountsFrom) {
    const PacedCase& c = GetParam();
    c.run(*this);
    ASSERT_FALSE(decisions.empty());
    const AdDecision& d = decisions.back();
    ASSERT_EQ(d.reason, ads::AdReason::Paced) << d.reasonText;
    const std::string start = "paced: ";
    const std::string ends = c.reasonEnds;
    ASSERT_GT(d.reasonText.size(), start.size() + ends.size()) << d.reasonText;
    EXPECT_EQ(d.reasonText.substr(0, start.size()), start) << d.reasonText;
    EXPECT_EQ(d.reasonText.substr(d.reasonText.size() - ends.size()), ends) << d.reasonText;
}

INSTANTIATE_TEST_SUITE_P(Pauses, PacedReasonTest, testing::ValuesIn(kPacedCases),
                         [](const testing::TestParamInfo<PacedCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace

namespace {

class DecisionDetailsTest : public testing_support::AdControllerTest {
  protected:
    DecisionDetailsTest() {
        ads::AdsIds::Values ids;
        ids.InterstitialAdUnitId = kInterstitial;
        ads::AdsIds::Set(ids);
        AdController::SubscribeAdDecisionMethod(listener_);
    }
    ~DecisionDetailsTest() override { AdController::UnsubscribeAdDecisionMethod(listener_); }

    std::vector<AdDecision> decisions;

  private:
    void Heard(const AdDecision& d) { decisions.push_back(d); }
    AdController::AdDecisionDelegate listener_ =
        AdController::AdDecisionDelegate::Bind<&DecisionDetailsTest::Heard>(this);
};

TEST_F(DecisionDetailsTest, ARefusalCarriesTheRuleOrTheSecondsLeftAndTheStamp) {
    AdConstants::adDelay = 30;
    AdController& c = Started();
    AdControllerProbe::InitializeInterstitialAds(c);
    mediation.SetReady(AdFormat::Interstitial, true);
    mediation.FireLoaded(AdFormat::Interstitial, kInterstitial);
    RunFor(10.0);
    prefs.SetInt("CurrentLevel", 6);
    LevelBreak(c);
    ASSERT_EQ(decisions.size(), 1u);
    const AdDecision& paced = decisions.back();
    EXPECT_EQ(paced.reason, ads::AdReason::Paced);
    // The pause started at the initialisation, ten seconds (and a frame or so) ago.
    EXPECT_GT(paced.secondsLeft, 19.0);
    EXPECT_LE(paced.secondsLeft, 20.0);
    EXPECT_EQ(paced.level, 7);
    EXPECT_EQ(paced.placement, "LevelComplete");
    EXPECT_EQ(paced.opportunity, AdOpportunity::LevelBreak);
    EXPECT_EQ(paced.frame, engine().time().frameCount());
    EXPECT_DOUBLE_EQ(paced.gameSeconds, engine().time().time());
    EXPECT_TRUE(paced.rule.empty());

    AdConstants::showInterstitialAd = false;
    adpolicy::AdSwitchRules::Current().showInterstitialAd =
        "low-end set, after Any: battery at or below threshold_BatteryLevel";
    LevelBreak(c);
    const AdDecision& off = decisions.back();
    EXPECT_EQ(off.reason, ads::AdReason::SwitchedOff);
    EXPECT_EQ(off.rule, "low-end set, after Any: battery at or below threshold_BatteryLevel");
    EXPECT_EQ(off.reasonText,
              "interstitials are off by the device policy (low-end set, after Any: battery at or "
              "below threshold_BatteryLevel)");
    EXPECT_EQ(off.secondsLeft, 0.0);
}

TEST_F(DecisionDetailsTest, DecidingAsksTheSdkNothingMoreThanTheShowDid) {
    AdController& c = Started();
    AdControllerProbe::InitializeInterstitialAds(c);
    mediation.calls.Clear();
    LevelBreak(c);
    EXPECT_EQ(mediation.calls.Count("IsInterstitialReady"), 1);
}

}  // namespace
