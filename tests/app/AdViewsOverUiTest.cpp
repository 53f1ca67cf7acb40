#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdController.h"
#include "app/Game.h"
#include "builtins/Screen.h"
#include "builtins/ScriptedPointer.h"
#include "builtins/Ui.h"
#include "gameplay/GameManager.h"
#include "gameplay/Level.h"
#include "support/PictureChecks.h"
#include "support/TempFolder.h"
#include "support/WindowedGameFixture.h"

namespace {

using BannerAdTypes = ads::AdController::BannerAdTypes;

/// The menu's PLAY button.
constexpr glm::vec3 kPlayGreen{0.28f, 0.78f, 0.36f};

/// The game in an offscreen window with one of the ad views put up over it, as the ad test
/// panel or the game's own code puts them up.
class AdViewsOverUiTest : public testing_support::WindowedGameFixture {
  protected:
    engine::Ref<builtins::Button> ButtonNamed(const char* name) {
        engine::Ref<engine::GameObject> o = engine().Find(name);
        return o ? o->GetComponent<builtins::Button>() : engine::Ref<builtins::Button>();
    }
    /// The ad views' boxes as the window last drew them (drawable pixels from the top left).
    std::vector<platform::sdl::ScreenBox> ViewBoxes() {
        std::vector<platform::sdl::ScreenBox> boxes;
        for (const platform::sdl::AdDrawItem& item : game_->frontend().adLayout().items) {
            if (item.kind == platform::sdl::AdDrawItem::Kind::Box) {
                boxes.push_back(item.box);
            }
        }
        return boxes;
    }
    /// Whether `button` is drawn whole beside every view, and shows in its colour at its centre
    /// when `color` is given.
    void ExpectShown(const builtins::Button& button, const glm::vec3* color) {
        const float height = static_cast<float>(game_->frontend().ViewportHeight());
        const builtins::UiElement::Rect r = button.ScreenRect(builtins::UiCanvasOf(engine()));
        const glm::vec2 min(r.centre.x - r.half.x, height - (r.centre.y + r.half.y));
        const glm::vec2 max(r.centre.x + r.half.x, height - (r.centre.y - r.half.y));
        for (const platform::sdl::ScreenBox& view : ViewBoxes()) {
            const bool apart = max.x <= view.min.x || view.max.x <= min.x || max.y <= view.min.y ||
                               view.max.y <= min.y;
            EXPECT_TRUE(apart) << button.gameObject().name() << " lies under an ad view";
        }
        EXPECT_GE(min.y, 0.0f);
        EXPECT_LE(max.y, height);
        if (color) {
            testing_support::Picture picture;
            picture.width = game_->frontend().ViewportWidth();
            picture.height = game_->frontend().ViewportHeight();
            picture.rgb = game_->frontend().ReadPixels();
            EXPECT_TRUE(testing_support::SameHue(
                picture.At(static_cast<int>(r.centre.x), static_cast<int>(r.centre.y)), *color))
                << button.gameObject().name() << " does not show at its centre";
        }
    }
    /// A tap at the button's centre, where the window lays it out.
    void Tap(const builtins::Button& button) {
        const glm::vec2 at = button.ScreenRect(builtins::UiCanvasOf(engine())).centre;
        builtins::ScriptedPointer& pointer = game_->game().pointer();
        pointer.Press(at);
        Steps(2);
        pointer.Release();
        Steps(2);
    }
};

TEST_F(AdViewsOverUiTest, PlayAndRestartStayVisibleAndPressableWithEachViewUp) {
    struct Case {
        const char* what;
        BannerAdTypes view;
    };
    for (const Case& c : {Case{"the banner", BannerAdTypes::BANNER},
                          Case{"the MREC view", BannerAdTypes::NATIVE}}) {
        SCOPED_TRACE(c.what);
        // A first session each time: no app-open ad comes over the menu.
        test::TempFolder data;
        app::Options options = StartOptions();
        options.dataDir = data.Path();
        std::string error;
        ASSERT_TRUE(Open(options, error)) << error;
        ASSERT_TRUE(StepUntil([&] { return Scene() == app::Game::kMenuScene; }, 600));
        // The network has started and loaded the views by the time the menu's banner is up.
        Steps(90);
        ASSERT_TRUE(ads::AdController::instance);
        ads::AdController::instance->ShowBannerAd(c.view, false);
        Steps(3);
        ASSERT_FALSE(game_->frontend().adLayout().coversGame);
        ASSERT_FALSE(ViewBoxes().empty()) << "no view on screen";

        engine::Ref<builtins::Button> play = ButtonNamed("PlayButton");
        ASSERT_TRUE(play);
        ExpectShown(*play, &kPlayGreen);
        Tap(*play);
        ASSERT_TRUE(StepUntil(
            [&] {
                return gameplay::GameManager::instance &&
                       gameplay::GameManager::instance->CurrentLevel();
            },
            300))
            << "PLAY did not start the game";

        ads::AdController::instance->ShowBannerAd(c.view, false);
        Steps(3);
        ASSERT_FALSE(game_->frontend().adLayout().coversGame);
        ASSERT_FALSE(ViewBoxes().empty()) << "no view over the level";
        engine::Ref<builtins::Button> restart = ButtonNamed("RestartButton");
        ASSERT_TRUE(restart);
        ExpectShown(*restart, nullptr);
        engine::Ref<gameplay::Level> before = engine().FindObjectOfType<gameplay::Level>();
        Tap(*restart);
        EXPECT_FALSE(before) << "RESTART did not restart the level";
        EXPECT_TRUE(engine().FindObjectOfType<gameplay::Level>());
        game_.reset();
    }
}

}  // namespace
