#include <gtest/gtest.h>

#include <vector>

#include "GameplaySceneFixture.h"
#include "app/DecidedLevelPhysics.h"

namespace gameplay_test {
namespace {

// A level plays the same whether it is the first of the run or comes after others: the world
// that the earlier levels filled and emptied keeps nothing of them. The same level is played
// twice through the pointer, from the same random state at its start, on a fresh game and after
// the levels before it, and its bodies must end in the same poses, bit for bit.
class LevelIndependenceTest : public GameplaySceneFixture {
  protected:
    /// One fixed step a frame from the level's start on, so that the steps fall on the same
    /// frames of the script whatever the frames before left over.
    static constexpr double kStepFrame = 0.02;

    /// A new game on `folder`, in place of the fixture's.
    void NewGame(const test::TempFolder& folder) {
        game_.reset();
        app::Options options;
        options.dataDir = folder.Path();
        options.seed = 11;
        game_ = std::make_unique<app::Game>(options, clock_, AssetsDir());
    }

    /// Starts the gameplay scene at the stored level; returns once its level is placed.
    bool StartAt(int storedIndex, int storedCompleted) {
        prefs().SetInt(gameplay::LevelManager::kActualLevelKey, storedIndex);
        prefs().SetInt(gameplay::LevelManager::kCurrentLevelKey, storedCompleted);
        game_->Boot(app::Game::kGameplaySceneIndex);
        Frame();
        player_ = engine().FindObjectOfType<gameplay::Player>();
        camera_ = engine().FindObjectOfType<builtins::Camera>();
        return player_ && camera_ && UntilPlacedAfter({});
    }
    /// Runs until a level other than `previous` is placed, that frame included.
    bool UntilPlacedAfter(const engine::Ref<gameplay::Level>& previous) {
        for (int i = 0; i < 400; ++i) {
            if (gameplay::GameManager::instance && CurrentLevel() &&
                !(CurrentLevel() == previous)) {
                return true;
            }
            Frame();
            // As a run that draws nothing plays them.
            app::HoldDecidedLevelPhysics(game_->physics());
        }
        return false;
    }

    /// The level just placed, played by a fixed script: each character in turn caught by its
    /// torso, dragged up and flung; then two seconds of flight and landing. Returns the poses of
    /// every part of the level's characters.
    std::vector<float> PlayScript() {
        engine().random().Seed(2024);
        const std::vector<engine::Ref<gameplay::GrabableCharacter>> characters = Characters();
        for (int i = 0; i < 10; ++i) {
            Frame(kStepFrame);
        }
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const glm::vec2 from = ScreenOf(Torso(*characters[i]).transform().position());
            pointer().Press(from);
            Frame(kStepFrame);
            for (int f = 1; f <= 15; ++f) {
                const float t = static_cast<float>(f) / 15.0f;
                pointer().MoveTo(from +
                                 glm::vec2(120.0f * t * (i % 2 == 0 ? 1.0f : -1.0f), 300.0f * t));
                Frame(kStepFrame);
            }
            pointer().Release();
            for (int f = 0; f < 12; ++f) {
                Frame(kStepFrame);
            }
        }
        for (int i = 0; i < 100; ++i) {
            Frame(kStepFrame);
        }
        std::vector<float> poses;
        for (const auto& c : characters) {
            for (engine::GameObject* part : Parts(*c)) {
                const glm::vec3 p = part->transform().position();
                const glm::quat q = part->transform().rotation();
                poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
            }
        }
        return poses;
    }
};

TEST_F(LevelIndependenceTest, TheFifthLevelPlaysAloneAsItDoesAfterTheFourBefore) {
    // The fifth level is the six-character template: the most bodies in contact.
    constexpr int kLevel = 5;
    ASSERT_TRUE(StartAt(kLevel - 1, kLevel - 1));
    ASSERT_EQ(Characters().size(), 6u);

    const std::vector<float> alone = PlayScript();

    test::TempFolder second;
    NewGame(second);
    ASSERT_TRUE(StartAt(0, 0));
    for (int level = 1; level < kLevel; ++level) {
        const engine::Ref<gameplay::Level> finished = CurrentLevel();
        ClearLevel();
        ASSERT_TRUE(UntilPlacedAfter(finished)) << "level " << level;
    }
    ASSERT_EQ(Levels().CurrentLevelNum(), kLevel - 1);
    const std::vector<float> afterOthers = PlayScript();

    ASSERT_EQ(alone.size(), afterOthers.size());
    EXPECT_EQ(alone, afterOthers);
}

}  // namespace
}  // namespace gameplay_test
