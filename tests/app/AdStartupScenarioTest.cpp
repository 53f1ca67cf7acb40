#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdsTypes.h"
#include "analytics/AnalyticsTypes.h"
#include "app/Game.h"
#include "app/Options.h"
#include "app/PlatformServices.h"
#include "backends/sim/SandboxAdUnits.h"
#include "backends/sim/SimMediationSdk.h"
#include "engine/Clock.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using ads::AdController;

const std::string kAnalyticsUp =
    "=================> Firebase Initialized Successfully =================>";
const std::string kSdkUp = "MAX SDK Initialized";
const std::string kBannerInit = "-------- Initializing Banner ad --------";
const std::string kMRecInit = "-------- Initializing MRec Banner Ad  --------";
const std::string kAppOpenInit = "-------- Initializing App Open Ad --------";
const std::string kInterstitialInit = "-------- Initializing interstitial Ad --------";
const std::string kRewardedInit = "-------- Initializing Rewarded Ad --------";

/// The shipped game, headless, on the virtual clock and a data folder without any settings
/// file: the sandbox ad network with its test account, as a fresh installation has it.
class AdStartupScenarioTest : public ::testing::Test {
  protected:
    AdStartupScenarioTest() { ResetStatics(); }
    ~AdStartupScenarioTest() override { ResetStatics(); }

    static void ResetStatics() {
        adpolicy::AdConstants::ResetToInitialValues();
        ads::ResetStatics();
        analytics::ResetStatics();
    }

    /// One launch: a new game on the same data folder, booted at the splash.
    void Launch() {
        game.reset();
        ResetStatics();
        log.Clear();
        app::Options options;
        options.headless = true;
        options.seed = 3;
        options.dataDir = data.Path();
        game = std::make_unique<app::Game>(options, clock, fs::path(WEBGRAB_SOURCE_DIR) / "assets");
        game->Boot();
    }

    platform::sim::SimMediationSdk& network() { return game->platformServices().mediation(); }

    void Frame() {
        clock.Advance(1.0 / 60.0);
        game->engine().Tick();
    }
    /// Runs frames until `done` answers true or `seconds` of game time have passed; returns
    /// whether it did.
    template <class F>
    bool RunUntil(F done, double seconds) {
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
            if (done()) {
                return true;
            }
            Frame();
        }
        return done();
    }

    /// The lines of `wanted` in the order the log has them (each at its first place).
    std::vector<std::string> InLogOrder(const std::vector<std::string>& wanted) const {
        std::vector<std::string> out;
        for (const std::string& line : log.Texts()) {
            if (std::find(wanted.begin(), wanted.end(), line) != wanted.end() &&
                std::find(out.begin(), out.end(), line) == out.end()) {
                out.push_back(line);
            }
        }
        return out;
    }

    engine::VirtualClock clock;
    test::TempFolder data;
    testing_support::LogCapture log;
    std::unique_ptr<app::Game> game;
};

TEST_F(AdStartupScenarioTest, FirstLaunchStartsTheAdsAfterTheAnalyticsAndEveryFormatLoads) {
    Launch();
    EXPECT_TRUE(log.Contains("the sandbox ad network's test account is used"));
    EXPECT_FALSE(log.Contains(platform::sim::SandboxAdUnits::kSdkKey)) << "the key is never logged";

    ASSERT_TRUE(RunUntil(
        [] { return AdController::instance && AdController::instance->isSdkInitialized; }, 10.0));
    EXPECT_EQ(InLogOrder({kAnalyticsUp, kSdkUp, kBannerInit, kMRecInit, kAppOpenInit,
                          kInterstitialInit, kRewardedInit}),
              (std::vector<std::string>{kAnalyticsUp, kSdkUp, kBannerInit, kMRecInit,
                                        kInterstitialInit, kRewardedInit, kAppOpenInit}));

    // The menu puts the banner up; every format then has an ad within a minute of retries.
    AdController::instance->ShowBannerAd(AdController::BannerAdTypes::BANNER, false);
    const auto loaded = [this](const std::string& line) {
        return RunUntil([&] { return log.Count(line) > 0; }, 60.0);
    };
    EXPECT_TRUE(loaded("-------- Banner ad loaded --------"));
    EXPECT_TRUE(loaded("-------- Interstitial loaded --------"));
    EXPECT_TRUE(loaded("-------- Rewarded ad loaded --------"));
    EXPECT_TRUE(loaded("=============> Loaded App Open Ads <==============="));
    // The first launch shows no app-open ad over the splash.
    EXPECT_FALSE(log.Contains("\"call\":\"ShowAppOpenAd\""));

    // An interstitial shows, mutes the game and gives the sound back when it closes.
    ASSERT_TRUE(RunUntil([] { return AdController::instance->IsInterstitialAdAvailable(); }, 60.0));
    AdController::instance->ShowAd(AdController::AdType::INTERSTITIAL, "LevelComplete");
    ASSERT_TRUE(network().AdOnScreen().has_value());
    EXPECT_EQ(network().AdOnScreen()->placement, "LevelComplete");
    EXPECT_EQ(log.Count("-------- Game Sound => OFF --------"), 1);
    EXPECT_TRUE(RunUntil([this] { return !network().AdOnScreen(); }, 30.0));
    Frame();
    EXPECT_EQ(log.Count("-------- Game Sound => ON --------"), 1);
    EXPECT_FALSE(adpolicy::AdConstants::resumeFromAds);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(AdStartupScenarioTest, SecondLaunchAsksForTheAppOpenAdFirstAndShowsItOverTheSplash) {
    Launch();
    ASSERT_TRUE(RunUntil(
        [] { return AdController::instance && AdController::instance->isSdkInitialized; }, 10.0));
    RunUntil([] { return false; }, 2.0);

    Launch();
    ASSERT_TRUE(RunUntil(
        [] { return AdController::instance && AdController::instance->isSdkInitialized; }, 10.0));
    EXPECT_EQ(InLogOrder(
                  {kSdkUp, kBannerInit, kMRecInit, kAppOpenInit, kInterstitialInit, kRewardedInit}),
              (std::vector<std::string>{kSdkUp, kBannerInit, kMRecInit, kAppOpenInit,
                                        kInterstitialInit, kRewardedInit}));
    ASSERT_TRUE(RunUntil([this] { return network().AdOnScreen().has_value(); }, 30.0));
    EXPECT_EQ(network().AdOnScreen()->format, platform::AdFormat::AppOpen);
    EXPECT_EQ(game->engine().activeSceneName(), "Splash");
    // While it is up no other full-screen ad is put over it.
    AdController::instance->ShowAd(AdController::AdType::INTERSTITIAL, "LevelComplete");
    EXPECT_EQ(network().AdOnScreen()->format, platform::AdFormat::AppOpen);
    EXPECT_TRUE(RunUntil([this] { return !network().AdOnScreen(); }, 30.0));
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
