#include <gtest/gtest.h>

#include <vector>

#include "app/DecidedLevelPhysics.h"
#include "gameplay/GameplaySceneFixture.h"

namespace gameplay_test {
namespace {

class DecidedLevelPhysicsTest : public GameplaySceneFixture {
  protected:
    /// A frame of a run that draws nothing: the runner holds a decided level's physics after it.
    void HeadlessFrame() {
        Frame();
        app::HoldDecidedLevelPhysics(game_->physics());
    }

    static std::vector<glm::vec3> PositionsOf(gameplay::GrabableCharacter& c) {
        std::vector<glm::vec3> out;
        for (engine::GameObject* part : Parts(c)) {
            out.push_back(part->transform().position());
        }
        return out;
    }
};

// The last character is flung: from the next frame on the level stands as it is, and the level
// goes on to the next one on its own time, which comes into a stepping world.
TEST_F(DecidedLevelPhysicsTest, ADecidedLevelStandsStillUntilTheNextLevelComes) {
    ASSERT_TRUE(Boot(0, 0));
    const engine::Ref<gameplay::Level> level = CurrentLevel();
    const std::vector<engine::Ref<gameplay::GrabableCharacter>> characters = Characters();
    ASSERT_EQ(characters.size(), 1u);
    ClearLevel();
    ASSERT_TRUE(level->IsDecided());
    gameplay::GrabableCharacter& flung = *characters.front();

    // Still in flight: a window's frames move it on.
    const std::vector<glm::vec3> before = PositionsOf(flung);
    Frames(3);
    const std::vector<glm::vec3> flying = PositionsOf(flung);
    EXPECT_NE(flying, before) << "the character was not in flight";

    app::HoldDecidedLevelPhysics(game_->physics());
    EXPECT_FALSE(game_->physics().stepping());
    for (int i = 0; i < 60; ++i) {
        HeadlessFrame();
    }
    EXPECT_EQ(PositionsOf(flung), flying);

    // The level-complete sequence runs on game time: the next level comes when it always did.
    for (int i = 0; i < 300 && CurrentLevel() && CurrentLevel() == level; ++i) {
        HeadlessFrame();
    }
    HeadlessFrame();
    ASSERT_TRUE(CurrentLevel() && !(CurrentLevel() == level));
    EXPECT_FALSE(CurrentLevel()->IsDecided());
    EXPECT_TRUE(game_->physics().stepping());
    EXPECT_EQ(Levels().CurrentLevelNum(), 1);
}

}  // namespace
}  // namespace gameplay_test
