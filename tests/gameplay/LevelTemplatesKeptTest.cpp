#include <gtest/gtest.h>

#include <filesystem>

#include "GameplaySceneFixture.h"

namespace gameplay_test {
namespace {

// The level templates are read once a run: when the loop of templates comes round again, the
// level is placed from the template in memory, with no file read. Shown on a copy of the
// assets whose first level file is taken away once it has been played.
class LevelTemplatesKeptTest : public GameplaySceneFixture {};

TEST_F(LevelTemplatesKeptTest, TheSecondRoundOfTheLoopReadsNoLevelFile) {
    test::TempFolder assets;
    std::filesystem::copy(AssetsDir(), assets.Path(), std::filesystem::copy_options::recursive);
    game_.reset();
    app::Options options;
    options.dataDir = data_.Path();
    options.seed = 11;
    game_ = std::make_unique<app::Game>(options, clock_, assets.Path());

    ASSERT_TRUE(Boot(0, 0));
    ASSERT_EQ(CurrentLevel()->gameObject().name(), "Level0");
    std::filesystem::remove(assets / "LevelPrefabs" / "Level0.json");
    for (int level = 1; level <= 5; ++level) {
        const engine::Ref<gameplay::Level> finished = CurrentLevel();
        ClearLevel();
        // The fifth level's ad break adds a second to the three of the level-complete sequence.
        RunFor(4.0);
        ASSERT_TRUE(RunUntilLevelPlaced(finished)) << "level " << level;
    }
    EXPECT_EQ(Levels().CurrentLevelNum(), 5);
    EXPECT_EQ(CurrentLevel()->gameObject().name(), "Level0");
    EXPECT_EQ(CurrentLevel()->characters.size(), 1u);
}

}  // namespace
}  // namespace gameplay_test
