#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/simulate/PlayerModel.h"

namespace app::simulate {

/// How long the levels of each level template take and how many grabs they need, as the bot
/// on the real physics played them: an empirical sample per template, from which the fast
/// player draws a level's play seconds and grabs together (so that a long level keeps its many
/// grabs). `webgrab simulate --calibrate` measures it; sandbox/level-table.json ships with the
/// game:
///
///   {"version": 1, "levelsPlayed": 2000, "seed": 1,
///    "templates": [{"template": 0, "samples": [[7.4333, 3], [9.05, 4], ...]}, ...]}
///
/// A sample is [play seconds, grabs]: the game seconds the player could touch the level (full-
/// screen ads and native alerts left out) from its first frame to its completion, and the
/// grabs made in that time.
struct LevelTable {
    static constexpr const char* kShippedFileName = "level-table.json";
    static constexpr int kVersion = 1;

    struct Sample {
        double playSeconds = 0.0;
        int grabs = 0;
        bool operator==(const Sample&) const = default;
    };

    /// By level template index (the "ActualLevel" counter: the level asset's number).
    std::map<int, std::vector<Sample>> templates;
    /// What it was measured on, for the reader of the file.
    int levelsPlayed = 0;
    std::uint64_t seed = 0;

    bool operator==(const LevelTable&) const = default;

    /// One sample of template `level`, drawn uniformly; none when the table has no sample of it.
    std::optional<Sample> Draw(int level, ModelRandom& random) const;

    std::string Write() const;
    /// The table in `text`; none, with `error` naming `fileName` and what is wrong, when it does
    /// not read: not JSON, another version, no templates, a template twice or with no samples,
    /// play seconds not above 0 (or above an hour), grabs below 1.
    static std::optional<LevelTable> Read(std::string_view text, const std::string& fileName,
                                          std::string& error);
    static std::optional<LevelTable> Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace app::simulate
