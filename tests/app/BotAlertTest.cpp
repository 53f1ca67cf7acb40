/*
 * Lets the bot play the game, puts up an alert in the middle of play and checks that the bot
 * presses it away and finishes. Each frame runs the bot's first half, the clock, the engine and
 * the bot's second half, in that order. The bot's report lines are collected, and the test reads
 * from them how far play has come.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "ads/AdsTypes.h"
#include "analytics/AnalyticsTypes.h"
#include "app/AlertDialogs.h"
#include "app/Bot.h"
#include "app/Game.h"
#include "app/Options.h"
#include "app/PlatformServices.h"
#include "backends/sim/SimNativeAlert.h"
#include "engine/Clock.h"
#include "gameplay/LevelManager.h"
#include "platform/NativeAlert.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

/// The shipped game headless on the virtual clock with the bot playing, and an alert that would
/// close by itself only after a minute: only a press can close it sooner.
class BotAlertTest : public ::testing::Test {
  protected:
    // The statics outlive a Game, so they are reset before it is built and again after it is gone.
    // The settings file is written before the Game is made from that data folder.
    BotAlertTest() {
        ResetStatics();
        std::ofstream(data.Path() / "sim-settings.json") << R"({"alertDismissSeconds": 60})";
        app::Options options;
        options.headless = true;
        options.seed = 5;
        options.dataDir = data.Path();
        game = std::make_unique<app::Game>(options, clock, fs::path(WEBGRAB_SOURCE_DIR) / "assets");
        bot =
            std::make_unique<app::Bot>(game->engine(), game->pointer(), options.seed, 2,
                                       [this](const std::string& line) { lines.push_back(line); });
        game->Boot();
    }
    ~BotAlertTest() override {
        // The bot was built on the game's engine and pointer, so it goes first.
        bot.reset();
        game.reset();
        ResetStatics();
    }

    static void ResetStatics() {
        adpolicy::AdConstants::ResetToInitialValues();
        ads::ResetStatics();
        analytics::ResetStatics();
    }

    void Frame() {
        bot->BeforeFrame();
        clock.Advance(1.0 / 60.0);
        game->engine().Tick();
        bot->AfterFrame();
    }
    // Checks the condition before each frame and once more after the last, so a condition that
    // already holds costs no frame. The limit is virtual time: 5 seconds are about 300 frames,
    // however long they take to compute.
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
    bool Said(const std::string& prefix) const {
        for (const std::string& line : lines) {
            if (line.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    testing_support::LogCapture log;
    test::TempFolder data;
    engine::VirtualClock clock;
    std::unique_ptr<app::Game> game;
    std::unique_ptr<app::Bot> bot;
    std::vector<std::string> lines;
};

TEST_F(BotAlertTest, TheBotPressesTheAlertsButtonAndPlaysOn) {
    // The bot's line on level 1 shows that play is under way before the alert interrupts it.
    ASSERT_TRUE(RunUntil([&] { return Said("level 1: "); }, 120.0));
    platform::sim::SimNativeAlert& alerts = game->platformServices().alerts();
    std::vector<int> pressed;
    // Asked for through the engine's services, while alerts above gives the simulated side, where
    // the open count can be read.
    auto popup = game->engine().services().Require<platform::NativeAlert>().ShowAlert(
        "Try Later", "Ad is Not Available right now.", {});
    popup->SubscribeCompletion(
        platform::AlertCompletionHandler::Lambda([&](int button) { pressed.push_back(button); }));
    Frame();
    EXPECT_EQ(game->alertDialogs().DialogCount(), 1u);

    // It reads the alert for under a second, then taps OK.
    ASSERT_TRUE(RunUntil([&] { return alerts.OpenCount() == 0; }, 5.0));
    EXPECT_EQ(pressed, std::vector<int>{0});
    EXPECT_TRUE(Said("alert: button pressed at "));
    EXPECT_EQ(game->alertDialogs().DialogCount(), 0u);
    // And the game goes on under the finger.
    EXPECT_TRUE(RunUntil([&] { return bot->Done(); }, 180.0));
}

}  // namespace
