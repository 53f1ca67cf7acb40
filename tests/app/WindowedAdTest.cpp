#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/PlatformServices.h"
#include "app/WindowedGame.h"
#include "backends/sim/SimMediationSdk.h"
#include "gameplay/GameManager.h"
#include "support/GlTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/PictureChecks.h"
#include "support/WindowedGameFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::AdFormat;

/// The game with the bot in an offscreen window on the virtual clock, and the sandbox ad network
/// behind it driven from here.
class WindowedAdTest : public testing_support::WindowedGameFixture {
  protected:
    app::Options StartOptions() const override {
        app::Options options;
        options.seed = 3;
        options.bot = true;
        options.levels = 3;
        return options;
    }

    platform::sim::SimMediationSdk& sdk() { return game_->game().platformServices().mediation(); }
    bool InLevel() {
        return gameplay::GameManager::instance && gameplay::GameManager::instance->CurrentLevel();
    }
    /// Starts the network and puts a loaded ad of `format` up, over whatever the game shows.
    void ShowAd(AdFormat format) {
        if (!sdk().IsInitialized()) {
            sdk().InitializeSdk();
            ASSERT_TRUE(StepUntil([&] { return sdk().IsInitialized(); }, 600));
        }
        switch (format) {
            case AdFormat::Rewarded:
                sdk().LoadRewardedAd("r");
                ASSERT_TRUE(StepUntil([&] { return sdk().IsRewardedAdReady("r"); }, 600));
                sdk().ShowRewardedAd("r", std::nullopt, std::nullopt);
                break;
            default:
                sdk().LoadInterstitial("i");
                ASSERT_TRUE(StepUntil([&] { return sdk().IsInterstitialReady("i"); }, 600));
                sdk().ShowInterstitial("i", std::nullopt, std::nullopt);
                break;
        }
    }

    /// The closes the player asked of the network.
    int Closes() const {
        int count = 0;
        for (const std::string& line : log_.Texts()) {
            count += line.find("\"call\":\"CloseShownAd\"") != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

TEST_F(WindowedAdTest, TheBotClicksAnInterstitialsCloseButtonAndPlaysOn) {
    ASSERT_TRUE(StepUntil([&] { return InLevel(); }, 900)) << "the bot did not start a level";
    // The network may fail a load by chance; a few tries find a fill.
    for (int attempt = 0; attempt < 10 && !sdk().AdOnScreen(); ++attempt) {
        ShowAd(AdFormat::Interstitial);
        game_->Step();
    }
    ASSERT_TRUE(sdk().AdOnScreen());
    const double secondsLeft = sdk().AdOnScreen()->secondsLeft;
    game_->Step();
    ASSERT_TRUE(game_->frontend().adLayout().coversGame);
    // The bot looks for a second, then clicks CLOSE: long before the ad would end by itself.
    ASSERT_TRUE(StepUntil([&] { return !sdk().AdOnScreen(); }, 300));
    ASSERT_GT(secondsLeft, 2.5) << "the ad would have closed by itself";
    EXPECT_EQ(Closes(), 1) << "one click, one close";
    // The run's figures heard it all from the network.
    ASSERT_TRUE(game_->adFigures());
    const app::AdFigures::Format& figures = game_->adFigures()->of(AdFormat::Interstitial);
    EXPECT_GE(figures.requests, figures.fills);
    EXPECT_GE(figures.fills, 1);
    EXPECT_EQ(figures.shows, 1);
    EXPECT_EQ(figures.closes, 1);
    EXPECT_GT(figures.revenue, 0.0);
    const int levelsBefore = game_->bot()->Summarise().levels;
    ASSERT_TRUE(StepUntil([&] { return game_->bot()->Summarise().levels > levelsBefore; }, 6000))
        << "the bot did not play on after the ad";
}

TEST_F(WindowedAdTest, TheBotWatchesARewardedAdToItsEnd) {
    ASSERT_TRUE(StepUntil([&] { return InLevel(); }, 900));
    for (int attempt = 0; attempt < 10 && !sdk().AdOnScreen(); ++attempt) {
        ShowAd(AdFormat::Rewarded);
        game_->Step();
    }
    ASSERT_TRUE(sdk().AdOnScreen());
    const double secondsLeft = sdk().AdOnScreen()->secondsLeft;
    int frames = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            ++frames;
            return !sdk().AdOnScreen();
        },
        1200));
    EXPECT_EQ(Closes(), 0);
    // Closed by itself at its end (or by the simulated user's own early close), not by a click
    // of the bot after a second.
    EXPECT_GT(frames, 70) << "closed after " << frames << " frames of " << secondsLeft << " s";
}

TEST_F(WindowedAdTest, AScreenshotOfAnInterstitialOverALevel) {
    ASSERT_TRUE(StepUntil([&] { return InLevel(); }, 900));
    for (int attempt = 0; attempt < 10 && !sdk().AdOnScreen(); ++attempt) {
        ShowAd(AdFormat::Interstitial);
        game_->Step();
    }
    ASSERT_TRUE(sdk().AdOnScreen());
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(game_->Step());
    }
    ASSERT_TRUE(sdk().AdOnScreen());
    const fs::path shot = fs::path(WEBGRAB_BINARY_DIR) / "interstitial-over-level.png";
    ASSERT_TRUE(game_->frontend().SaveScreenshot(shot));
    testing_support::Picture picture;
    picture.width = game_->frontend().ViewportWidth();
    picture.height = game_->frontend().ViewportHeight();
    picture.rgb = game_->frontend().ReadPixels();
    // A few colours only: the backdrop, the panel, the texts and the button; none of the level.
    EXPECT_LT(testing_support::DistinctColors(picture), 200);
}

}  // namespace
