/*
 * Drives the real game in an offscreen window and checks what a player would see and touch. Each
 * test steps frames on a virtual clock; input comes either from the game's scripted pointer or
 * from mouse events put on the window's queue, and results are read from the scene's objects, the
 * log, saved files and the drawn pixels. Screen points count y upwards, picture boxes downwards,
 * so the code converts between the two. Handles to engine objects turn false once the object is
 * gone, which is how a restart is noticed.
 */
#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include "app/WindowedGame.h"
#include "backends/sdl/SyntheticMouse.h"
#include "builtins/AudioSource.h"
#include "builtins/Camera.h"
#include "builtins/Collider.h"
#include "builtins/FrameDraw.h"
#include "builtins/Rigidbody.h"
#include "builtins/Screen.h"
#include "builtins/ScriptedPointer.h"
#include "builtins/Ui.h"
#include "builtins/UiCanvas.h"
#include "builtins/UiEventSystem.h"
#include "gameplay/GameManager.h"
#include "gameplay/GrabableCharacter.h"
#include "gameplay/Level.h"
#include "gameplay/LevelManager.h"
#include "gameplay/Player.h"
#include "support/GlTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/PictureChecks.h"
#include "support/WindowedGameFixture.h"

namespace {

namespace fs = std::filesystem;

/// The game in an offscreen window on the virtual clock, played through its pointer.
class WindowedGameTest : public testing_support::WindowedGameFixture {
  protected:
    app::Options StartOptions() const override {
        app::Options options;
        options.seed = 11;
        return options;
    }

    /// The screen point of a character's heaviest part (its torso), where a player aims.
    glm::vec2 TorsoOnScreen(gameplay::GrabableCharacter& character) {
        // Walks the character's whole transform tree with an explicit stack, so a part counts
        // however deep it hangs. Starting from -1 lets even a body of zero mass be chosen, and the
        // strict comparison keeps the first of equals.
        engine::GameObject* torso = nullptr;
        float heaviest = -1.0f;
        std::vector<engine::Transform*> open = {&character.transform()};
        while (!open.empty()) {
            engine::Transform* t = open.back();
            open.pop_back();
            auto body = t->gameObject().GetComponent<builtins::Rigidbody>();
            if (body && t->gameObject().GetComponent<builtins::Collider>() &&
                body->mass > heaviest) {
                heaviest = body->mass;
                torso = &t->gameObject();
            }
            open.insert(open.end(), t->children().begin(), t->children().end());
        }
        auto camera = engine().FindObjectOfType<builtins::Camera>();
        // (-1, -1) stands for no target; the caller checks x >= 0, which also catches a point off
        // the left edge.
        if (!torso || !camera) {
            return glm::vec2(-1.0f);
        }
        const glm::vec3 p = camera->WorldToScreenPoint(torso->transform().position());
        return {p.x, p.y};
    }
};

TEST_F(WindowedGameTest, TouchingRestartOnScreenRestartsTheLevelWithoutShootingTheWeb) {
    // The splash, then the gameplay scene as the menu's play button would load it.
    Steps(1);
    engine().LoadScene(app::Game::kGameplaySceneIndex);
    Steps(10);
    // Kept across the touch: the restart must destroy this copy, which turns the handle false, and
    // leave another in the scene.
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
    // The button took the touch: the hand neither shot the web nor played its sound.
    for (std::size_t i = sounds; i < audio->played().size(); ++i) {
        // rfind with position 0 matches only at the start, so this is a prefix test: the path must
        // not begin with Audio/Web.
        EXPECT_NE(audio->played()[i].rfind("Audio/Web", 0), 0u)
            << "the touch on the button drove the hand as well";
    }
}

TEST_F(WindowedGameTest, F12PicturesGoToTheDataFolderUnderNewNumbersAndNeverOverAnOldOne) {
    // Takes number 1 before the game saves, so the pictures must get 2 and 3 and this text must
    // stay as it is.
    std::ofstream(data_ / "webgrab-1.png") << "an earlier picture";
    Steps(2);
    const std::optional<fs::path> first = game_->SaveNextScreenshot();
    Steps(1);
    const std::optional<fs::path> second = game_->SaveNextScreenshot();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, data_ / "webgrab-2.png");
    EXPECT_EQ(*second, data_ / "webgrab-3.png");
    std::ifstream earlier(data_ / "webgrab-1.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier picture");
    for (const fs::path& file : {*first, *second}) {
        int width = 0;
        int height = 0;
        int channels = 0;
        ASSERT_EQ(stbi_info(file.c_str(), &width, &height, &channels), 1) << file;
        EXPECT_EQ(width, game_->frontend().ViewportWidth());
        EXPECT_EQ(height, game_->frontend().ViewportHeight());
        EXPECT_EQ(log_.Count("Screenshot written to " + file.string()), 1);
    }
}

/// A rectangle of pixels from the top left, inclusive.
struct PixelBox {
    // The defaults make an empty box: right -1 is less than left 0.
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool Empty() const { return right < left; }
    bool Overlaps(const PixelBox& o) const {
        // Edges are inclusive, so boxes that share one column count as overlapping: 0 to 10 and 10
        // to 20 do, 0 to 9 and 10 to 20 do not.
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
};

TEST_F(WindowedGameTest, TheStatsOverlayScalesWithTheWindowAndLeavesTheHudUncovered) {
    Steps(1);
    engine().LoadScene(app::Game::kGameplaySceneIndex);
    Steps(10);
    platform::sdl::DesktopFrontend& frontend = game_->frontend();
    struct Size {
        int width;
        int height;
    };
    const Size sizes[] = {{540, 960}, {1080, 1920}, {1280, 720}, {400, 1000}, {300, 300}};
    // The overlay's height in reference pixels, from the first size.
    double referenceHeight = 0.0;
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        frontend.SetWindowSize(size.width, size.height);
        // Draws the current state without stepping the game, so that two pictures taken in a row
        // differ by the overlay alone.
        auto draw = [&](bool stats) {
            frontend.SetStatsVisible(stats);
            builtins::RenderFrame(engine(), frontend);
            testing_support::Picture p;
            p.width = frontend.ViewportWidth();
            p.height = frontend.ViewportHeight();
            p.rgb = frontend.ReadPixels();
            return p;
        };
        const testing_support::Picture without = draw(false);
        const testing_support::Picture with = draw(true);
        ASSERT_EQ(with.width, size.width);
        ASSERT_EQ(with.height, size.height);

        // Where the overlay changed the picture, from the top left.
        PixelBox changed{with.width, with.height, -1, -1};
        // `changed` starts inside out, with left and top at the picture's size and right and
        // bottom at -1, so the first differing pixel sets all four edges; if none differs it stays
        // empty.
        for (int y = 0; y < with.height; ++y) {
            for (int x = 0; x < with.width; ++x) {
                // Three bytes per pixel, row after row: in a picture 540 wide, x = 2 and y = 1
                // start at 3 * (540 + 2) = 1626.
                const std::size_t i =
                    3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(with.width) +
                         static_cast<std::size_t>(x));
                if (!std::equal(&with.rgb[i], &with.rgb[i] + 3, &without.rgb[i])) {
                    // Rows are stored bottom first: with a height of 960, row 0 is 959 from the
                    // top.
                    const int top = with.height - 1 - y;
                    changed = {std::min(changed.left, x), std::min(changed.top, top),
                               std::max(changed.right, x), std::max(changed.bottom, top)};
                }
            }
        }
        ASSERT_FALSE(changed.Empty()) << "the overlay is not drawn";
        const glm::vec2 screen(static_cast<float>(with.width), static_cast<float>(with.height));
        const platform::sdl::ScreenBox box = platform::sdl::UiLayer::StatsOverlayBox(screen);
        EXPECT_GE(changed.left, static_cast<int>(box.min.x) - 1);
        EXPECT_GE(changed.top, static_cast<int>(box.min.y) - 1);
        EXPECT_LE(changed.right, static_cast<int>(box.max.x) + 1);
        EXPECT_LE(changed.bottom, static_cast<int>(box.max.y) + 1);

        // The overlay's height follows the HUD's scale, to a pixel or two of edge.
        const double scale = builtins::UiElement::CanvasScale(screen);
        // Both edges belong to the box, hence the + 1: rows 10 to 29 are 20 pixels.
        const double height = changed.bottom - changed.top + 1;
        // Dividing by the scale undoes it: 60 pixels at scale 0.5 would give 120, so a window at
        // scale 1 must show 120, give or take 2. The first size passes the check by construction.
        if (referenceHeight == 0.0) {
            referenceHeight = height / scale;
        }
        EXPECT_NEAR(height, referenceHeight * scale, 2.0);

        std::set<std::string> hud;
        for (builtins::UiElement* element : builtins::UiElementsInDrawOrder(engine())) {
            const builtins::UiElement::Rect r = element->ScreenRect(screen);
            // Turns the rectangle over from y upwards to y downwards: on a screen 960 high, centre
            // 900 and half height 30 give top 30 and bottom 90.
            const PixelBox rect{static_cast<int>(r.centre.x - r.half.x),
                                static_cast<int>(screen.y - (r.centre.y + r.half.y)),
                                static_cast<int>(r.centre.x + r.half.x),
                                static_cast<int>(screen.y - (r.centre.y - r.half.y))};
            EXPECT_FALSE(changed.Overlaps(rect))
                << "the overlay covers " << element->gameObject().name();
            hud.insert(element->gameObject().name());
        }
        // Without these names the loop above could pass by having nothing to compare.
        EXPECT_TRUE(hud.count("LevelText") && hud.count("RestartButton"))
            << "the HUD is not on screen";
    }
}

TEST_F(WindowedGameTest, AMouseClickOnPlayInTheWindowStartsLevelOneAndADragOnItsCharacterEndsIt) {
    // The window's own event path: mouse events on SDL's queue, read by the frontend's pump.
    platform::sdl::SyntheticMouse mouse(game_->frontend().windowId());
    ASSERT_TRUE(StepUntil([&] { return Scene() == "MainMenu"; }, 400))
        << "no menu after the splash";
    engine::Ref<engine::GameObject> play = engine().Find("PlayButton");
    ASSERT_TRUE(play);
    auto button = play->GetComponent<builtins::Button>();
    ASSERT_TRUE(button && button->label == "PLAY");
    const glm::vec2 at = button->ScreenRect(builtins::ScreenPixelSize(engine())).centre;

    // The mouse comes in from the side, hovers, clicks.
    ASSERT_TRUE(mouse.MoveTo({20.0f, 20.0f}));
    Steps(2);
    ASSERT_TRUE(mouse.MoveTo(at));
    Steps(2);
    ASSERT_TRUE(mouse.Press(at));
    Steps(1);
    EXPECT_EQ(game_->game().uiEvents().pressedButton(), button) << "the press reached the button";
    Steps(2);
    ASSERT_TRUE(mouse.Release(at));
    Steps(1);
    ASSERT_EQ(Scene(), "MainMenu") << "the game comes half a second after the click";
    ASSERT_TRUE(StepUntil(
        [&] {
            return gameplay::GameManager::instance &&
                   gameplay::GameManager::instance->CurrentLevel();
        },
        120))
        << "no level after the click on PLAY";
    EXPECT_EQ(Scene(), "Gameplay");
    EXPECT_EQ(gameplay::LevelManager::PlayedLevelNum(), 1);
    Steps(10);

    // Press on the character, drag it up and across, let go; again if the web missed.
    auto player = engine().FindObjectOfType<gameplay::Player>();
    ASSERT_TRUE(player);
    int grabs = 0;
    // Ends early once the log shows the level complete; a round spent waiting for characters also
    // uses up one of the eight.
    for (int attempt = 0; attempt < 8 && log_.Count("LevelComplete") == 0; ++attempt) {
        auto level = gameplay::GameManager::instance->CurrentLevel();
        ASSERT_TRUE(level);
        if (level->characters.empty()) {
            Steps(10);
            continue;
        }
        // Worked out anew on each try, because the last one may have moved the character.
        const glm::vec2 from = TorsoOnScreen(*level->characters.front());
        ASSERT_GE(from.x, 0.0f) << "the character is off screen";
        ASSERT_TRUE(mouse.MoveTo(from));
        ASSERT_TRUE(mouse.Press(from));
        Steps(1);
        // Sampled one frame after the press, before the drag moves: this shows that the press
        // itself caught the character.
        grabs += player->isDragging ? 1 : 0;
        for (int i = 1; i <= 15; ++i) {
            ASSERT_TRUE(mouse.MoveTo(from + glm::vec2(8.0f, 16.0f) * static_cast<float>(i)));
            Steps(1);
        }
        ASSERT_TRUE(mouse.Release(from + glm::vec2(120.0f, 240.0f)));
        Steps(20);
    }
    EXPECT_GE(grabs, 1) << "the web never caught the character";
    EXPECT_EQ(log_.Count("LevelComplete"), 1) << "level 1 was not completed";
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
}

TEST_F(WindowedGameTest, TheWindowsMouseIsIgnoredWhileTheBotPlaysAndPlaysOnceItIsDone) {
    // Opens another game with the bot on and a data folder of its own. The mouse and the pointer
    // are fetched after that, since they belong to the game just opened.
    app::Options options;
    options.seed = 4;
    options.dataDir = data_ / "bot";
    options.bot = true;
    options.levels = 1;
    std::string error;
    ASSERT_TRUE(Open(options, error)) << error;
    platform::sdl::SyntheticMouse mouse(game_->frontend().windowId());
    builtins::ScriptedPointer& pointer = game_->game().pointer();
    // A point's y counts up and a window's pixel rows count down, so in a window of height H this
    // is row H - 30, whose centre lies 29.5 above the bottom; column 30 has its centre at 30.5.
    // Those are the coordinates expected at the end.
    const glm::vec2 corner{30.0f, 30.0f};

    // The mouse clicks in the corner while the bot waits for the menu: the pointer stays put.
    ASSERT_TRUE(mouse.MoveTo(corner));
    ASSERT_TRUE(mouse.Press(corner));
    Steps(1);
    EXPECT_FALSE(pointer.Primary().held);
    EXPECT_NE(pointer.Primary().position, corner);
    // Let go before the bot plays, so that no press is left over when the mouse is heeded again.
    ASSERT_TRUE(mouse.Release(corner));

    ASSERT_TRUE(StepUntil([&] { return game_->bot()->Done(); }, 60 * 40))
        << "the bot did not finish level 1 from the splash";
    EXPECT_TRUE(log_.Contains("menu: PLAY pressed at ")) << "the bot came through the menu";
    Steps(2);
    // Stops the test here if a finger is still down, because the press checked below must come
    // from the mouse.
    ASSERT_FALSE(pointer.Primary().held) << "the bot's finger lifted when it was done";
    ASSERT_TRUE(mouse.MoveTo(corner));
    ASSERT_TRUE(mouse.Press(corner));
    Steps(1);
    EXPECT_TRUE(pointer.Primary().held) << "the mouse is the player's again";
    // The window's pixel under the corner point, at the pixel's centre.
    EXPECT_EQ(pointer.Primary().position, glm::vec2(30.5f, 29.5f));
    ASSERT_TRUE(mouse.Release(corner));
    Steps(1);
    EXPECT_FALSE(pointer.Primary().held);
}

}  // namespace
