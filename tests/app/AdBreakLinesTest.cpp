#include "app/AdBreakLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"
#include "analytics/NamedEvents.h"

namespace {

using ads::AdController;
using ads::AdOpportunity;
using analytics::NamedEventSource;
using platform::AdFormat;

constexpr const char* kUnit = "fedcba9876543210";

class AdBreakLinesTest : public testing_support::AdControllerTest {
  protected:
    AdBreakLinesTest() {
        ads::AdsIds::Values ids;
        ids.InterstitialAdUnitId = kUnit;
        ads::AdsIds::Set(ids);
    }

    std::vector<std::string> printed;
    app::AdBreakLines lines{[this](const std::string& l) { printed.push_back(l); }};
};

TEST_F(AdBreakLinesTest, CompletionEventsAndTheLevelBreaksDecisionsArePrintedAsTheyCome) {
    AdController& c = Started();
    ads::AdControllerProbe::InitializeInterstitialAds(c);
    // The saved count is the level before the one just completed: it advances after the break.
    prefs.SetInt("CurrentLevel", 4);
    analytics::NamedEvents::Fire(NamedEventSource::EventFacade, "Level_5_Completed");
    // Other events of the facade and the session reporters' are not the level loop's.
    analytics::NamedEvents::Fire(NamedEventSource::EventFacade, "Ads_Removed");
    analytics::NamedEvents::Fire(NamedEventSource::SessionMinutes, "Session_1_Minutes");
    c.ShowAd(AdController::AdType::INTERSTITIAL, "LevelComplete", AdOpportunity::LevelBreak);
    // A show of the test panel is not the level's ad break.
    c.ShowAd(AdController::AdType::INTERSTITIAL, "interstitial_test", AdOpportunity::TestPanel);

    mediation.SetReady(AdFormat::Interstitial, true);
    mediation.FireLoaded(AdFormat::Interstitial, kUnit);
    RunFor(2.0);
    prefs.SetInt("CurrentLevel", 9);
    c.ShowAd(AdController::AdType::INTERSTITIAL, "LevelComplete", AdOpportunity::LevelBreak);

    EXPECT_EQ(printed,
              (std::vector<std::string>{
                  "event: Level_5_Completed",
                  "ad break: level 5 asks for an interstitial: refused (none loaded yet: a load "
                  "is in flight)",
                  "ad break: level 10 asks for an interstitial: shown"}));
}

TEST_F(AdBreakLinesTest, ARefusalNamesTheControllersReason) {
    struct Case {
        const char* name;
        void (*arrange)(AdBreakLinesTest&);
        const char* reason;
    };
    const Case cases[] = {
        {"ads off for the user", [](AdBreakLinesTest& t) { t.SwitchAdsOff(); },
         "ads are off for this user"},
        {"off by the device policy",
         [](AdBreakLinesTest&) { adpolicy::AdConstants::showInterstitialAd = false; },
         "interstitials are off by the device policy (no policy rule has written the switch)"},
        {"none loaded", [](AdBreakLinesTest&) {}, "none loaded yet"},
    };
    AdController& c = Started();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        adpolicy::AdConstants::ResetToInitialValues();
        prefs.SetInt("ADS_KEY", 1);
        prefs.SetInt("CurrentLevel", 9);
        k.arrange(*this);
        printed.clear();
        c.ShowAd(AdController::AdType::INTERSTITIAL, "LevelComplete", AdOpportunity::LevelBreak);
        EXPECT_EQ(printed, std::vector<std::string>{
                               "ad break: level 10 asks for an interstitial: refused (" +
                               std::string(k.reason) + ")"});
    }
}

}  // namespace
