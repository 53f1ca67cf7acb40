#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/WindowedGame.h"
#include "builtins/AudioSource.h"
#include "builtins/Screen.h"
#include "builtins/ScriptedPointer.h"
#include "builtins/Ui.h"
#include "gameplay/Level.h"
#include "support/GlTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

/// The game in an offscreen window on the virtual clock, played through its pointer.
class WindowedGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::PrepareOffscreenGl();
        app::Options options;
        options.seed = 11;
        options.dataDir = data_.Path();
        options.screenshot = data_ / "unused.png";  // a screenshot run: virtual time
        platform::sdl::FrontendSettings settings;
        settings.offscreen = settings.hidden = true;
        settings.vsync = settings.audio = false;
        std::string error;
        game_ = app::WindowedGame::Open(options, fs::path(WEBGRAB_SOURCE_DIR) / "assets", settings,
                                        error);
        if (!game_) {
            GTEST_SKIP() << "No OpenGL 3.3 context through SDL's offscreen (EGL) driver (" << error
                         << "); these tests need Mesa's EGL (libegl-mesa0, libgl1-mesa-dri)";
        }
    }

    engine::Engine& engine() { return game_->game().engine(); }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(game_->Step());
        }
    }

    testing_support::LogCapture log_;
    test::TempFolder data_;
    std::unique_ptr<app::WindowedGame> game_;
};

TEST_F(WindowedGameTest, TouchingRestartOnScreenRestartsTheLevelAndShootsTheWebToo) {
    // The splash, then the gameplay scene as the menu's play button would load it.
    Steps(1);
    engine().LoadScene(app::Game::kGameplaySceneIndex);
    Steps(10);
    engine::Ref<gameplay::Level> before = engine().FindObjectOfType<gameplay::Level>();
    ASSERT_TRUE(before) << "no level after the gameplay scene loaded";
    engine::Ref<engine::GameObject> restart = engine().Find("RestartButton");
    ASSERT_TRUE(restart);
    auto button = restart->GetComponent<builtins::Button>();
    ASSERT_TRUE(button);
    auto audio = engine().FindObjectOfType<builtins::AudioSource>();
    ASSERT_TRUE(audio);
    const std::size_t sounds = audio->played().size();

    // Where the window draws the button, on the window's own screen.
    const glm::vec2 at = button->ScreenRect(builtins::ScreenPixelSize(engine())).centre;
    builtins::ScriptedPointer& pointer = game_->game().pointer();
    pointer.Press(at);
    Steps(2);
    pointer.Release();
    Steps(2);

    engine::Ref<gameplay::Level> after = engine().FindObjectOfType<gameplay::Level>();
    EXPECT_FALSE(before) << "the old level copy is gone";
    EXPECT_TRUE(after);
    ASSERT_GT(audio->played().size(), sounds);
    EXPECT_EQ(audio->played()[sounds].rfind("Audio/Web", 0), 0u)
        << "the touch on the button drove the hand as well: " << audio->played()[sounds];
}

}  // namespace
