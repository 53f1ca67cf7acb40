#pragma once

#include <filesystem>

#include "app/Options.h"
#include "app/simulate/LevelTable.h"
#include "app/simulate/PlayerModel.h"
#include "app/simulate/SessionResult.h"

namespace app::simulate {

class PlayerEvents;

/// How a launch's levels are played.
struct LevelPlay {
    /// None: the bot on the real physics; otherwise the fast player (FastPlayer) on this table,
    /// which outlives the launch.
    const LevelTable* table = nullptr;
    /// Keep each completed level's template, play seconds and grabs in the result
    /// (SessionResult::playedLevels): what a level table is measured from.
    bool recordLevels = false;
};

/// One launch of the real game by a simulated player, in this process, on the virtual clock:
/// splash, menu, the levels the player means to play (as `play` says), with the player's
/// spells in the background and the chance to quit after each full-screen ad that the model
/// gives; then the game closes as on a phone (its preferences saved in the player's data
/// folder, which the player's next launch opens).
///
/// `options` names the data folder, device profile, remote variant, seed and levels of the
/// launch. The process-wide state a phone starts afresh with each launch of the app (the ad
/// layer's and analytics' statics, the ad constants) is reset before the game is made. Main
/// thread only; one launch at a time in a process. Throws what Game throws, and what the fast
/// player throws for a level its table does not know. With `events`, the launch's analytics
/// events are written there.
SessionResult PlayLaunch(const Options& options, const std::filesystem::path& assetsDir,
                         const PlayerModel& model, ModelRandom& random, const LevelPlay& play = {},
                         PlayerEvents* events = nullptr);

}  // namespace app::simulate
