#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>
#include <string>

#include "app/Game.h"
#include "app/WindowPlaceFile.h"
#include "backends/sdl/SyntheticMouse.h"
#include "builtins/Screen.h"
#include "builtins/Ui.h"
#include "support/PictureChecks.h"
#include "support/WindowedGameFixture.h"
#include "support/XvfbDisplay.h"

namespace {

using testing_support::Picture;

/// The screen of the virtual display, smaller than the window the game asks for.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
/// The menu's PLAY button and its background.
constexpr glm::vec3 kPlayGreen{0.28f, 0.78f, 0.36f};

/// The game in a shown window on a virtual X display of its own with no window manager, looked
/// at through screenshots of the whole display, as a player sees it.
class FullScreenTest : public testing_support::WindowedGameFixture {
  protected:
    void SetUp() override {
        display_ = std::make_unique<testing_support::XvfbDisplay>(kScreenWidth, kScreenHeight);
        if (!display_->running()) {
            GTEST_SKIP() << "No virtual X display: install Xvfb (package xvfb)";
        }
        setenv("DISPLAY", display_->name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        WindowedGameFixture::SetUp();
    }
    void TearDown() override { game_.reset(); }

    platform::sdl::FrontendSettings WindowSettings() const override {
        platform::sdl::FrontendSettings settings;
        settings.vsync = settings.audio = false;
        return settings;
    }

    /// Runs until the menu shows, then a few frames more so that the display has the picture.
    void ToMenu() {
        ASSERT_TRUE(StepUntil([&] { return Scene() == app::Game::kMenuScene; }, 600));
        Steps(4);
    }
    void PressF11() {
        ASSERT_TRUE(platform::sdl::PushFunctionKey(game_->frontend().windowId(), 11));
        Steps(4);
    }
    /// The centre of the PLAY button on the display, when the window's top left is at `origin`
    /// (display pixels from the top left).
    glm::ivec2 PlayOnDisplay(const glm::ivec2& origin) {
        engine::Ref<engine::GameObject> o = engine().Find("PlayButton");
        EXPECT_TRUE(o);
        const glm::vec2 at = o->GetComponent<builtins::Button>()
                                 ->ScreenRect(builtins::ScreenPixelSize(engine()))
                                 .centre;
        // The button is placed from the window's bottom left; the display's rows run upwards.
        const int windowHeight = game_->frontend().ViewportHeight();
        return {origin.x + static_cast<int>(at.x),
                kScreenHeight - (origin.y + windowHeight) + static_cast<int>(at.y)};
    }
    /// Pixels of the display's top half that are the bare display's black: not covered by the
    /// window. (The banner at the bottom is black too.)
    static double BareShare(const Picture& screen) {
        int bare = 0;
        const int first = screen.height / 2;
        for (int y = first; y < screen.height; ++y) {
            for (int x = 0; x < screen.width; ++x) {
                bare += glm::length(screen.At(x, y)) < 0.02f ? 1 : 0;
            }
        }
        return static_cast<double>(bare) /
               (static_cast<double>(screen.width) * (screen.height - first));
    }

    std::unique_ptr<testing_support::XvfbDisplay> display_;
};

TEST_F(FullScreenTest, TheWindowOpensWholeOnASmallDisplayInItsPortraitShape) {
    ToMenu();
    const platform::sdl::WindowRect place = game_->frontend().windowPlace();
    EXPECT_GE(place.x, 0);
    EXPECT_GE(place.y, 0);
    EXPECT_LE(place.x + place.width, kScreenWidth);
    EXPECT_LE(place.y + place.height, kScreenHeight);
    EXPECT_NEAR(static_cast<double>(place.width) / place.height, 540.0 / 960.0, 0.01);
    EXPECT_EQ(game_->frontend().ViewportWidth(), place.width);
    EXPECT_EQ(game_->frontend().ViewportHeight(), place.height);
    // The display shows the menu's PLAY button where the window's layout puts it.
    const Picture screen = display_->Screenshot();
    const glm::ivec2 play = PlayOnDisplay({place.x, place.y});
    EXPECT_TRUE(testing_support::SameHue(screen.At(play.x, play.y), kPlayGreen));
}

TEST_F(FullScreenTest, F11CoversTheDisplayWithTheMenuLaidOutForItAndASecondF11PutsTheWindowBack) {
    ToMenu();
    const platform::sdl::WindowRect before = game_->frontend().windowPlace();
    const Picture windowed = display_->Screenshot();
    ASSERT_GT(BareShare(windowed), 0.3) << "the window leaves most of the display bare";

    PressF11();
    EXPECT_TRUE(game_->frontend().fullScreen());
    EXPECT_EQ(game_->frontend().ViewportWidth(), kScreenWidth);
    EXPECT_EQ(game_->frontend().ViewportHeight(), kScreenHeight);
    const Picture full = display_->Screenshot();
    EXPECT_LT(BareShare(full), 0.001) << "the game covers the whole display";
    // The menu is laid out for the display: PLAY where the full screen's layout puts it.
    const glm::ivec2 play = PlayOnDisplay({0, 0});
    EXPECT_TRUE(testing_support::SameHue(full.At(play.x, play.y), kPlayGreen));

    PressF11();
    EXPECT_FALSE(game_->frontend().fullScreen());
    EXPECT_EQ(game_->frontend().windowPlace(), before);
    EXPECT_EQ(game_->frontend().ViewportWidth(), before.width);
    EXPECT_EQ(game_->frontend().ViewportHeight(), before.height);
    // Read-backs may differ by one in a channel.
    EXPECT_LT(testing_support::DifferingShare(windowed, display_->Screenshot(), 2), 0.001);
}

TEST_F(FullScreenTest, TheWindowOpensAgainWhereItWasClosedFromFullScreen) {
    ToMenu();
    const platform::sdl::WindowRect before = game_->frontend().windowPlace();
    PressF11();
    game_.reset();
    ASSERT_EQ(app::ReadWindowPlace(data_.Path()), before);

    // Moved and made smaller by the player, then closed.
    const platform::sdl::WindowRect moved{30, 20, 300, 540};
    std::string error;
    ASSERT_TRUE(app::WriteWindowPlace(data_.Path(), moved, error)) << error;
    ASSERT_TRUE(Open(StartOptions(), error)) << error;
    Steps(2);
    EXPECT_EQ(game_->frontend().windowPlace(), moved);
    EXPECT_EQ(game_->frontend().ViewportWidth(), moved.width);
}

}  // namespace
