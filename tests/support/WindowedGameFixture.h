#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/WindowedGame.h"
#include "support/GlTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace testing_support {

/// The game in a hidden offscreen window, on the virtual clock of a screenshot run, with the
/// data folder in a temporary folder. A test whose machine cannot draw offscreen is skipped.
class WindowedGameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        PrepareOffscreenGl();
        std::string error;
        if (!Open(StartOptions(), error)) {
            GTEST_SKIP() << "No OpenGL 3.3 context through SDL's offscreen (EGL) driver (" << error
                         << "); these tests need Mesa's EGL (libegl-mesa0, libgl1-mesa-dri)";
        }
    }

    /// The command line the game starts with in SetUp.
    virtual app::Options StartOptions() const { return {}; }
    /// The window the game opens in: hidden, through the offscreen driver, without vsync or
    /// audio.
    virtual platform::sdl::FrontendSettings WindowSettings() const {
        platform::sdl::FrontendSettings settings;
        settings.offscreen = settings.hidden = true;
        settings.vsync = settings.audio = false;
        return settings;
    }

    /// Opens the game with `options` in place of the one open, in WindowSettings(). The data
    /// folder is the fixture's unless `options` names one; the screenshot file is never written,
    /// it only puts the run on the virtual clock. False, with `error` set, when the window
    /// cannot be opened.
    bool Open(app::Options options, std::string& error) {
        if (options.dataDir.empty()) {
            options.dataDir = data_.Path();
        }
        options.screenshot = data_ / "unused.png";
        game_.reset();
        game_ = app::WindowedGame::Open(
            options, std::filesystem::path(WEBGRAB_SOURCE_DIR) / "assets", WindowSettings(), error);
        return game_ != nullptr;
    }

    engine::Engine& engine() { return game_->game().engine(); }
    std::string Scene() { return engine().activeSceneName(); }

    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(game_->Step());
        }
    }
    /// Steps until `done` holds, at most `limit` frames; whether it came to hold.
    template <class F>
    bool StepUntil(F done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            if (!game_->Step()) {
                return false;
            }
        }
        return done();
    }

    LogCapture log_;
    test::TempFolder data_;
    std::unique_ptr<app::WindowedGame> game_;
};

}  // namespace testing_support
