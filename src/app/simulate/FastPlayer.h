#pragma once

#include <functional>

#include "app/FrameStep.h"
#include "app/simulate/LevelTable.h"
#include "app/simulate/PlayerModel.h"
#include "engine/Ref.h"

namespace engine {
class Engine;
}
namespace gameplay {
class GrabableCharacter;
class Level;
}  // namespace gameplay

namespace app {
class Bot;
}

namespace app::simulate {

/// A player that does not play the levels on the physics: as each level comes into play, it
/// draws the level's play seconds and grabs from the level table (for the level's template),
/// and makes the grabs at even spaces of that play time, the last one at its end. A grab is
/// the game's own grab and release of a character (its onClicked and onRelease events), the
/// first grabs taking one listed character each as the physics bot's do, and any grabs beyond
/// the characters' count taking an already released character again; the last release
/// completes the level as the physics bot's does. Play seconds run only while the player could
/// touch the game (no full-screen ad, no native alert, the app in front), as the table's do.
///
/// Everything else is the bot's (`bot`, which leaves the levels to this player): the tap on
/// PLAY, the alerts, the level count. The physics is not stepped.
///
/// The player takes coarse frames of the virtual clock (StepSeconds) while nothing that counts
/// frames is on screen: while a level copy is in play (the level's own time and its completion
/// sequence run on game seconds), but not on the splash (where the ad layer's start-up chains
/// its timers against the splash's delay: an app-open ad on the splash shows or not to the
/// frame), not on the menu (where the bot counts its look at PLAY in frames), not while a
/// level loads (a load takes a frame) and not while a native alert is up (the bot reads it for a
/// number of frames). Main thread only.
class FastPlayer final : public FramePlayer {
  public:
    /// The frames of one coarse step: the engine's longest game-time step (a third of a
    /// second), so that game time keeps pace with the clock.
    static constexpr int kCoarseFrames = 20;

    using ScreenCovered = std::function<bool()>;
    /// `engine`, `bot` and `table` outlive the player; `seed` seeds its draws.
    FastPlayer(engine::Engine& engine, Bot& bot, const LevelTable& table, std::uint64_t seed,
               ScreenCovered covered);

    void BeforeFrame() override;
    /// Counts the frame's play seconds, makes the grabs that are due, lets the bot look, and
    /// draws a newly placed level's play. Throws std::runtime_error for a level template that
    /// the table has no sample of.
    void AfterFrame() override;
    /// The clock step for the coming frame, seconds: kFrameSeconds, or up to kCoarseFrames
    /// frames at a time when nothing counts frames (see above), short of the next grab.
    double StepSeconds() const;

    int grabs() const { return grabs_; }

  private:
    double GrabTime(int grab) const;
    void Grab();

    engine::Engine& engine_;
    Bot& bot_;
    const LevelTable& table_;
    ModelRandom random_;
    ScreenCovered covered_;

    engine::Ref<gameplay::Level> level_;
    LevelTable::Sample plan_;
    double playSeconds_ = 0.0;
    int grabsMade_ = 0;
    engine::Ref<gameplay::GrabableCharacter> released_;
    int grabs_ = 0;
};

}  // namespace app::simulate
