/*
 * Runs the built game as a process of its own on a damaged copy of the assets and judges it by
 * exit code and output lines. The tests separate damage that the game plays through, at the cost
 * of one error line per file, from damage that stops it before the first level. Working on a copy
 * in a temporary folder leaves the source assets as they are.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Has no constructor, so that GameRun{...} can fill the base directly from a finished run.
struct GameRun : test::CombinedRun {
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : test::TextLines(output)) {
            // Searching backwards from position 0 can match only at the start of the line.
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

GameRun PlayThreeLevels(const fs::path& assets, const fs::path& dataDir) {
    // Single quotes keep spaces in the paths together for the shell, so a path must not contain a
    // single quote.
    const std::string command = test::GameProgram() +
                                " --headless --device flagship --levels 3 --seed 1 --assets '" +
                                assets.string() + "' --data-dir '" + dataDir.string() + "'";
    return GameRun{test::RunCombined(command)};
}

/// A copy of the game's assets folder in `folder`.
fs::path CopyOfTheAssets(const fs::path& folder) {
    const fs::path copy = folder / "assets";
    fs::copy(fs::path(WEBGRAB_SOURCE_DIR) / "assets", copy, fs::copy_options::recursive);
    return copy;
}

TEST(BadAssetsRunTest, ABrokenClipSkinOrFloorIsOneErrorLineEachAndTheGamePlaysOn) {
    test::TempFolder folder;
    const fs::path assets = CopyOfTheAssets(folder.Path());
    // A web clip cut short, the skin every level template names left as half a JSON text, and
    // the floor material gone.
    fs::resize_file(assets / "Audio" / "Web1.wav", 30);
    // The temporary stream closes at the end of the statement, so the cut text is on disk before
    // the game starts.
    std::ofstream(assets / "Skins" / "Skin0.json", std::ios::trunc)
        << R"({"kind": "material", "color": [0.2, 0.4)";
    fs::remove(assets / "Materials" / "Floor.json");

    const GameRun run = PlayThreeLevels(assets, folder / "data");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.LinesStartingWith("level ").size(), 3u) << run.output;
    const std::vector<std::string> errors = run.LinesStartingWith("[E] ");
    // Three levels use the same broken skin, yet it adds one line, not three. The total here and
    // the count of one per file below together rule out repeated and unrelated errors.
    ASSERT_EQ(errors.size(), 3u) << run.output;
    for (const fs::path& file : {assets / "Audio" / "Web1.wav", assets / "Skins" / "Skin0.json",
                                 assets / "Materials" / "Floor.json"}) {
        int naming = 0;
        for (const std::string& line : errors) {
            naming += line.find("'" + file.string() + "'") != std::string::npos;
        }
        EXPECT_EQ(naming, 1) << file << "\n" << run.output;
    }
}

TEST(BadAssetsRunTest, AMissingLevelTemplateStopsTheGameAtStartNamingTheFile) {
    test::TempFolder folder;
    const fs::path assets = CopyOfTheAssets(folder.Path());
    fs::remove(assets / "LevelPrefabs" / "Level1.json");

    const GameRun run = PlayThreeLevels(assets, folder / "data");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find((assets / "LevelPrefabs" / "Level1.json").string()),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("restore the file"), std::string::npos) << run.output;
    EXPECT_TRUE(run.LinesStartingWith("level ").empty()) << run.output;
}

}  // namespace
