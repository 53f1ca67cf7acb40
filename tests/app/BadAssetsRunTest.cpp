#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr, in order

    std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(prefix, 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
};

GameRun PlayThreeLevels(const fs::path& assets, const fs::path& dataDir) {
    const std::string command = std::string(WEBGRAB_BINARY_DIR "/webgrab") +
                                " --headless --device flagship --levels 3 --seed 1 --assets '" +
                                assets.string() + "' --data-dir '" + dataDir.string() + "' 2>&1";
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        run.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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
    std::ofstream(assets / "Skins" / "Skin0.json", std::ios::trunc)
        << R"({"kind": "material", "color": [0.2, 0.4)";
    fs::remove(assets / "Materials" / "Floor.json");

    const GameRun run = PlayThreeLevels(assets, folder / "data");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.LinesStartingWith("level ").size(), 3u) << run.output;
    const std::vector<std::string> errors = run.LinesStartingWith("[E] ");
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
