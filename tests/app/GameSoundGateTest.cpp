/*
 * Checks that a sound gate in front of an audio output drops or passes the game's sounds as the ad
 * controller's switch says. A recording output collects the source ids that get through, and the
 * test compares them with the ids expected. The gate is built on the output alone; no test code
 * connects it to the controller.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "ads/AdControllerFixture.h"
#include "app/GameSoundGate.h"
#include "engine/Asset.h"

namespace {

/// Counts the sounds that reach the speakers.
class CountingOutput final : public platform::AudioOutput {
  public:
    void PlayOneShot(std::uint32_t sourceId, const engine::AudioClip&, float) override {
        played.push_back(sourceId);
    }
    std::vector<std::uint32_t> played;
};

using testing_support::AdController;

class GameSoundGateTest : public testing_support::AdControllerTest {};

TEST_F(GameSoundGateTest, TheGamesSoundsStopWhileTheAdControllerTurnsThemOffAndComeBackAfter) {
    CountingOutput speakers;
    app::GameSoundGate gate(speakers);
    AdController& controller = Create();
    const engine::AudioClip clip("Sounds/test.wav");
    struct Step {
        /// The controller's switch before the sound; none leaves it.
        std::optional<bool> sound;
        std::uint32_t source;
        bool heard;
    };
    // The steps without a switch show that the last one holds: 3 stays silent after the false
    // before 2. Dropped sounds are not kept for later, so the list ends as 1, 4, 7.
    const Step steps[] = {
        {std::nullopt, 1, true}, {false, 2, false}, {std::nullopt, 3, false}, {true, 4, true},
        {false, 5, false},       {false, 6, false}, {true, 7, true},
    };
    std::vector<std::uint32_t> expected;
    for (const Step& step : steps) {
        if (step.sound) {
            controller.UpdateGame_Sounds_Banners(*step.sound);
        }
        gate.PlayOneShot(step.source, clip, 1.0f);
        if (step.heard) {
            expected.push_back(step.source);
        }
    }
    EXPECT_EQ(speakers.played, expected);
}

TEST_F(GameSoundGateTest, AGateThatIsGoneHearsTheSwitchNoMore) {
    CountingOutput speakers;
    AdController& controller = Create();
    {
        // The inner block ends the gate's life between the two switches.
        app::GameSoundGate gate(speakers);
        controller.UpdateGame_Sounds_Banners(false);
        EXPECT_FALSE(gate.soundOn());
    }
    // Would touch the destroyed gate if it were still subscribed (asan catches it).
    controller.UpdateGame_Sounds_Banners(true);
    app::GameSoundGate next(speakers);
    EXPECT_TRUE(next.soundOn());
}

}  // namespace
