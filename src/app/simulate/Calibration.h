#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/simulate/LevelTable.h"
#include "app/simulate/PlayerModel.h"
#include "app/simulate/SessionResult.h"

namespace app::simulate {

/// The levels a calibration launch plays: two rounds of the shipped level templates.
inline constexpr int kCalibrationLevels = 10;

/// The player model of a calibration run: one launch per player of kCalibrationLevels levels,
/// never in the background and never quitting, so that every level is played to its end.
PlayerModel CalibrationModel();

/// The level table of a calibration run's rows (launches played with
/// LevelPlay::recordLevels): every completed level's play seconds and grabs under its template,
/// in the order of players and launches whatever order the rows came in.
LevelTable TableFromRows(std::vector<SessionResult> rows, std::uint64_t seed);

/// One line per template of `table`: its levels, the quartiles of the play seconds and the
/// mean grabs.
std::string CalibrationLines(const LevelTable& table);

/// Writes `table` to `file` and prints CalibrationLines on stdout: the command's exit code (1,
/// with a line on stderr, when the file cannot be written or the run completed no level).
int WriteCalibration(const LevelTable& table, const std::filesystem::path& file);

}  // namespace app::simulate
