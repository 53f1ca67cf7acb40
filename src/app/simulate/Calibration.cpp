/*
 * Turns the levels completed in a calibration run into a table of samples per template, then saves
 * that table and prints a summary of it. CalibrationModel fixes how the launches are played,
 * TableFromRows gathers their results, and WriteCalibration stores the table and has
 * CalibrationLines describe it.
 */
#include "app/simulate/Calibration.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <tuple>

namespace app::simulate {

PlayerModel CalibrationModel() {
    PlayerModel model;
    model.sessionsPerPlayer = Spread::Fixed(1);
    model.levelsPerSession = Spread::Fixed(kCalibrationLevels);
    model.backgroundChancePerLevel = 0.0;
    model.quitAfterAd = {0.0, 0.0, 0.0};
    return model;
}

LevelTable TableFromRows(std::vector<SessionResult> rows, std::uint64_t seed) {
    // Rows may arrive in any order, and samples are appended in row order, so without this sort
    // the same seed could give a differently ordered table.
    std::sort(rows.begin(), rows.end(), [](const SessionResult& a, const SessionResult& b) {
        return std::tie(a.variant, a.player, a.session) < std::tie(b.variant, b.player, b.session);
    });
    LevelTable table;
    table.seed = seed;
    for (const SessionResult& r : rows) {
        for (const PlayedLevel& level : r.playedLevels) {
            table.templates[level.level].push_back({level.playSeconds, level.grabs});
            ++table.levelsPlayed;
        }
    }
    return table;
}

std::string CalibrationLines(const LevelTable& table) {
    std::string text;
    for (const auto& [level, samples] : table.templates) {
        std::vector<double> seconds;
        double grabs = 0.0;
        for (const LevelTable::Sample& s : samples) {
            seconds.push_back(s.playSeconds);
            grabs += s.grabs;
        }
        std::sort(seconds.begin(), seconds.end());
        // Picks the sample at the rounded-down position, without interpolating: of 4 sorted
        // samples, 0.25, 0.5 and 0.75 give positions 0.75, 1.5 and 2.25, so samples 0, 1 and 2.
        // Needs at least one sample, which TableFromRows ensures by creating a template's entry
        // only when it adds to it.
        const auto at = [&seconds](double q) {
            return seconds[static_cast<std::size_t>(q * static_cast<double>(seconds.size() - 1))];
        };
        char line[200];
        std::snprintf(line, sizeof line,
                      "template %d: %zu levels, play seconds %.2f / %.2f / %.2f (quartiles), "
                      "grabs %.2f a level\n",
                      level, samples.size(), at(0.25), at(0.5), at(0.75),
                      grabs / static_cast<double>(samples.size()));
        text += line;
    }
    return text;
}

int WriteCalibration(const LevelTable& table, const std::filesystem::path& file) {
    // Checked before the file is opened, since opening truncates it and would lose an earlier
    // table.
    if (table.templates.empty()) {
        std::fprintf(stderr, "webgrab simulate --calibrate: no level was completed\n");
        return 1;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << table.Write();
    if (!out) {
        std::fprintf(stderr, "webgrab simulate --calibrate: cannot write %s\n",
                     file.string().c_str());
        return 1;
    }
    std::printf("%slevel table of %d levels written to %s\n", CalibrationLines(table).c_str(),
                table.levelsPlayed, file.string().c_str());
    return 0;
}

}  // namespace app::simulate
