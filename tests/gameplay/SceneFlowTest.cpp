#include <gtest/gtest.h>

#include <string>

#include "GameplaySceneFixture.h"
#include "ads/AdController.h"
#include "builtins/Screen.h"
#include "gameplay/LoadSceneManager.h"
#include "gameplay/MainMenu.h"

namespace gameplay_test {
namespace {

/// The game from its first scene, as the program starts it: the splash, the menu, the
/// gameplay scene, driven through the primary pointer.
class SceneFlowTest : public GameplaySceneFixture {
  protected:
    std::string Scene() const { return game_->engine().activeSceneName(); }

    /// Boots and runs until the splash has made way for the menu.
    bool RunToMenu() {
        game_->Boot();
        for (int i = 0; i < 600 && Scene() != "MainMenu"; ++i) {
            Frame();
        }
        return Scene() == "MainMenu";
    }

    /// The menu's PLAY button where the screen draws it.
    engine::Ref<builtins::Button> Play() {
        engine::Ref<engine::GameObject> o = engine().Find("PlayButton");
        return o ? o->GetComponent<builtins::Button>() : engine::Ref<builtins::Button>();
    }
    glm::vec2 PlayCentre() {
        return Play()->ScreenRect(builtins::ScreenPixelSize(engine())).centre;
    }

    /// A tap as a finger makes it: down for a few frames, then up where it went down.
    void Tap(const glm::vec2& at) {
        pointer().Press(at);
        Frames(3);
        pointer().Release();
        Frame();
    }
};

TEST_F(SceneFlowTest, TheSplashMakesWayForTheMenuThreeSecondsAfterItStarts) {
    game_->Boot();
    Frame();
    ASSERT_EQ(Scene(), "Splash");
    ASSERT_TRUE(engine().FindObjectOfType<gameplay::LoadSceneManager>());
    // The splash's timer starts with its first frame.
    Frame();
    RunFor(2.95);
    EXPECT_EQ(Scene(), "Splash");
    EXPECT_FALSE(Play());
    RunFor(0.1);
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_TRUE(Play() && Play()->interactable) << "the menu has a PLAY button to tap";
    // The objects made by the splash to outlive it are still there.
    EXPECT_TRUE(ads::AdController::instance);
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
}

TEST_F(SceneFlowTest, TheSplashTimerCountsGameTimeAndStopsWithIt) {
    game_->Boot();
    Frames(2);
    engine().time().SetTimeScale(0.0f);
    RunFor(5.0);
    EXPECT_EQ(Scene(), "Splash") << "paused game time holds the splash";
    engine().time().SetTimeScale(1.0f);
    RunFor(3.1);
    EXPECT_EQ(Scene(), "MainMenu");
}

TEST_F(SceneFlowTest, ATapOnPlayLoadsTheGameHalfASecondLaterAndATapBesideItDoesNothing) {
    ASSERT_TRUE(RunToMenu());
    ASSERT_TRUE(Play());
    const glm::vec2 centre = PlayCentre();
    const glm::vec2 half = Play()->ScreenRect(builtins::ScreenPixelSize(engine())).half;

    // Beside the button, below it, and pressed on it but slid off before the release.
    Tap(centre + glm::vec2(half.x + 20.0f, 0.0f));
    Tap(centre - glm::vec2(0.0f, half.y + 20.0f));
    pointer().Press(centre);
    Frame();
    pointer().MoveTo(centre + glm::vec2(0.0f, half.y * 3.0f));
    Frame();
    pointer().Release();
    Frame();
    RunFor(1.0);
    ASSERT_EQ(Scene(), "MainMenu") << "a tap that misses PLAY starts nothing";

    Tap(centre);
    RunFor(0.45);
    EXPECT_EQ(Scene(), "MainMenu");
    RunFor(0.1);
    EXPECT_EQ(Scene(), "Gameplay");
    EXPECT_EQ(engine().activeSceneIndex(), gameplay::MainMenu::kGameplaySceneIndex);
    ASSERT_TRUE(RunUntilLevelPlaced({}));
    EXPECT_EQ(CurrentLevel()->characters.size(), 1u) << "level 1 has one character";
    EXPECT_TRUE(ads::AdController::instance);
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
}

TEST_F(SceneFlowTest, EachPressSchedulesItsOwnLoadAndALaterPressDoesNotPutTheFirstOff) {
    // A menu that outlives the scene loads shows every scheduled load; the packaged one goes
    // with its scene, so its second call ends with it.
    ASSERT_TRUE(RunToMenu());
    engine::GameObject& keeper = engine().CreateObject("KeptMenu");
    engine().DontDestroyOnLoad(keeper);
    auto& menu = keeper.AddComponent<gameplay::MainMenu>();

    menu.PlayButton();
    RunFor(0.2);
    menu.PlayButton();
    RunFor(0.35);
    ASSERT_EQ(Scene(), "Gameplay") << "the first press loads 0.5 s after it, not after the second";
    Frame();
    const engine::Ref<gameplay::GameManager> first = gameplay::GameManager::instance;
    ASSERT_TRUE(first);
    RunFor(0.2);
    Frame();
    EXPECT_FALSE(first) << "the second press loaded the gameplay scene again";
    const engine::Ref<gameplay::GameManager> second = gameplay::GameManager::instance;
    ASSERT_TRUE(second);
    RunFor(1.0);
    EXPECT_TRUE(second) << "two presses, two loads: no third";
}

}  // namespace
}  // namespace gameplay_test
