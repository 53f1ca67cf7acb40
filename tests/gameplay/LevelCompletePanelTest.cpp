/*
 * Finishes two levels in a row and checks that the complete panel names the level just done, stays
 * up through the wait and is gone once the next level is placed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/Ui.h"
#include "gameplay/GameplaySceneFixture.h"
#include "gameplay/LevelNumberText.h"

namespace {

using gameplay_test::GameplaySceneFixture;

class LevelCompletePanelTest : public GameplaySceneFixture {};

TEST_F(LevelCompletePanelTest, ThePanelNamesTheLevelJustFinished) {
    // Stored progress: four levels done, so the first one played here is level 5.
    ASSERT_TRUE(Boot(4, 4));
    Levels().showLevelCompleteAt = 1;
    engine::GameObject& panel = *Hud().LevelCompletePanel;
    engine::Ref<gameplay::LevelNumberText> number =
        panel.GetComponentInChildren<gameplay::LevelNumberText>();
    ASSERT_TRUE(number);
    ASSERT_TRUE(number->text);

    std::vector<std::string> shown;
    for (int i = 0; i < 2; ++i) {
        const auto finished = CurrentLevel();
        ClearLevel();
        ASSERT_TRUE(panel.activeSelf());
        // Kept as a copy, because the next round changes the label.
        shown.push_back(number->text->text);
        SCOPED_TRACE(i);
        // The panel stays up through the completion's wait.
        RunFor(2.9);
        EXPECT_TRUE(panel.activeSelf());
        // 2.9 + 1.5 = 4.4 s, which takes the run past the wait.
        RunFor(1.5);
        ASSERT_TRUE(RunUntilLevelPlaced(finished));
        EXPECT_FALSE(panel.activeSelf());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"LEVEL 5", "LEVEL 6"}));
    // The HUD already shows the next level to play, 5 + 2 = 7.
    EXPECT_EQ(Hud().levelText->text, "LEVEL: 7");
}

}  // namespace
