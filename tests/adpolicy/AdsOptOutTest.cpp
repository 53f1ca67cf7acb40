#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"

namespace {

using adpolicy::AdConstants;
using ads::AdController;
using ads::AdControllerProbe;
using platform::AdFormat;
using BannerAdTypes = AdController::BannerAdTypes;

constexpr const char* kBannerUnit = "banner-unit";
constexpr const char* kMRecUnit = "mrec-unit";

/// The user's choices with a controller whose banner and MREC view are on screen.
class AdsOptOutTest : public testing_support::AdControllerTest {
  protected:
    AdsOptOutTest() {
        ads::AdsIds::Values ids;
        ids.BannerAdUnitId = kBannerUnit;
        ids.MRECBannerAdUnitId = kMRecUnit;
        ads::AdsIds::Set(ids);
    }

    AdController& WithViewsShowing() {
        AdController& c = Started();
        AdControllerProbe::InitializeBannerAds(c);
        AdControllerProbe::InitializeMRecAds(c);
        mediation.FireLoaded(AdFormat::Banner, kBannerUnit);
        c.ShowBannerAd(BannerAdTypes::BANNER, false);
        // The MREC view counts as showing once its load answers the show.
        c.ShowBannerAd(BannerAdTypes::NATIVE, false);
        mediation.FireLoaded(AdFormat::MRec, kMRecUnit);
        EXPECT_TRUE(AdControllerProbe::BannerShowing(c));
        EXPECT_TRUE(AdControllerProbe::MRecShowing(c));
        mediation.calls.Clear();
        return c;
    }
};

TEST_F(AdsOptOutTest, EachChoiceIsSavedAtOnceAndSurvivesACrash) {
    struct Case {
        const char* name;
        void (*choose)();
        const char* key;
        int stored;
        bool adsAfter;
        bool rateMenuAfter;
    };
    const Case cases[] = {
        {"disableAds", &AdConstants::disableAds, "ADS_KEY", 0, false, true},
        {"EnableAds", &AdConstants::EnableAds, "ADS_KEY", 1, true, true},
        {"userHasRatedApp", &AdConstants::userHasRatedApp, "RATE_KEY", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.SeedInt("ADS_KEY", 1);
        prefs.SeedInt("RATE_KEY", 1);
        // The earlier run left the opposite choice.
        prefs.SeedInt(c.key, 1 - c.stored);
        const int saves = prefs.SaveCount();
        c.choose();
        EXPECT_EQ(prefs.SaveCount(), saves + 1);
        // The process dies right after the choice: the next launch still sees it.
        prefs.DropUnsaved();
        EXPECT_EQ(prefs.GetInt(c.key, -1), c.stored);
        EXPECT_EQ(AdConstants::shouldDisplayAds(), c.adsAfter);
        EXPECT_EQ(AdConstants::shouldDisplayRateMenu(), c.rateMenuAfter);
    }
}

TEST_F(AdsOptOutTest, SwitchingAdsOffHidesTheBannerButNotTheMRecAndOnAgainShowsNothing) {
    AdController& c = WithViewsShowing();
    AdConstants::disableAds();
    EXPECT_FALSE(AdControllerProbe::BannerShowing(c));
    EXPECT_TRUE(AdControllerProbe::MRecShowing(c));
    EXPECT_EQ(mediation.calls.Lines(),
              std::vector<std::string>{std::string("HideBanner(") + kBannerUnit + ")"});

    // Ads on again: the banner stays hidden until the game asks for it.
    AdConstants::EnableAds();
    EXPECT_EQ(prefs.SavedInt("ADS_KEY"), 1);
    EXPECT_EQ(mediation.calls.Count("ShowBanner"), 0);
    c.ShowBannerAd(BannerAdTypes::BANNER, false);
    EXPECT_EQ(mediation.calls.Count("ShowBanner"), 1);
}

TEST_F(AdsOptOutTest, RatingTheAppHidesTheBanner) {
    AdController& c = WithViewsShowing();
    AdConstants::userHasRatedApp();
    EXPECT_FALSE(AdControllerProbe::BannerShowing(c));
    EXPECT_TRUE(AdControllerProbe::MRecShowing(c));
    EXPECT_EQ(prefs.SavedInt("RATE_KEY"), 0);
    // The rate prompt hook is silent from now on: the MREC view stays.
    c.PromptRateMenu(false);
    EXPECT_TRUE(AdControllerProbe::MRecShowing(c));
}

TEST_F(AdsOptOutTest, WithoutAControllerOnlyTheKeyChangesAndTheNextStartHonoursIt) {
    // A controller that has gone counts as none.
    Drop(Create());
    AdConstants::disableAds();
    AdConstants::userHasRatedApp();
    EXPECT_EQ(prefs.SavedInt("ADS_KEY"), 0);
    EXPECT_EQ(prefs.SavedInt("RATE_KEY"), 0);
    EXPECT_EQ(mediation.calls.Count("HideBanner"), 0);

    AdController& next = Started();
    AdControllerProbe::InitializeBannerAds(next);
    mediation.FireLoaded(AdFormat::Banner, kBannerUnit);
    next.ShowBannerAd(BannerAdTypes::BANNER, false);
    EXPECT_EQ(mediation.calls.Count("ShowBanner"), 0);
}

}  // namespace
