/*
 * Tests the fast player, which takes the length of each level from a table of measured samples.
 * Launch calls PlayLaunch directly with a fixed setup and looks at the SessionResult, while Run
 * goes through the simulate command and looks at exit codes and written files. The calibration
 * test joins both halves: it measures a table with one command and plays on it with the next.
 */
#include "app/simulate/FastPlayer.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/SandboxFiles.h"
#include "app/simulate/SimulateCommand.h"
#include "app/simulate/SimulatedLaunch.h"
#include "backends/sim/MediationSettings.h"
#include "support/TempFolder.h"

namespace app::simulate {
namespace {

namespace fs = std::filesystem;

/// A table of the five shipped level templates, each level `seconds` of play.
LevelTable TableOf(double seconds) {
    // Each template gets two samples, the second half as long again and with two more grabs.
    // TableOf(40.0) gives template 0 the samples 40 seconds with 1 grab and 60 seconds with 3.
    LevelTable table;
    for (int level = 0; level < 5; ++level) {
        table.templates[level] = {{seconds, level + 1}, {seconds * 1.5, level + 3}};
    }
    return table;
}

class FastPlayerTest : public ::testing::Test {
  protected:
    /// One fast launch of `levels` levels in a new data folder served `remote`, every ad load
    /// filled, the player never in the background and never quitting.
    SessionResult Launch(const LevelTable& table, int levels, const nlohmann::json& remote) {
        // Every launch gets a new folder, launch0, launch1 and so on, so that nothing an earlier
        // launch saved can change the next one.
        const fs::path dataDir = folder.Path() / ("launch" + std::to_string(launches++));
        fs::create_directories(dataDir);
        // Both settings files are written and closed before PlayLaunch starts.
        std::ofstream(dataDir / SandboxFiles::kRemoteFileName) << remote.dump();
        std::ofstream(dataDir / platform::sim::MediationSettings::kFileName)
            << R"({"interstitial": {"fillRate": 1.0}})";
        Options options;
        options.headless = true;
        options.dataDir = dataDir;
        options.device = "flagship";
        options.seed = 21;
        options.levels = levels;
        PlayerModel model;
        model.backgroundChancePerLevel = 0.0;
        model.quitAfterAd = {0.0, 0.0, 0.0};
        // Made anew for each launch, so all launches draw from the same sequence and differ only
        // by their arguments.
        ModelRandom random(5);
        return PlayLaunch(options, fs::path(WEBGRAB_SOURCE_DIR) / "assets", model, random,
                          {&table, false});
    }

    // Takes the words by value to put the command name first. The pointers are collected after
    // that, since an insertion moves the strings.
    int Run(std::vector<std::string> words) {
        words.insert(words.begin(), "simulate");
        std::vector<const char*> argv;
        for (const std::string& w : words) {
            argv.push_back(w.c_str());
        }
        return RunSimulate(static_cast<int>(argv.size()), argv.data(), "webgrab");
    }

    test::TempFolder folder;
    int launches = 0;
};

TEST_F(FastPlayerTest, ATenLevelLaunchPlaysTenLevelsWithTheAdBreaksOfItsGap) {
    // Levels long enough that the pacing between interstitials never holds one back: each
    // level break that asks for an interstitial shows one.
    const LevelTable table = TableOf(40.0);
    struct Case {
        int gap;
        int breaks;
    };
    // Ten levels with gap 2 break after levels 2, 4, 6, 8 and 10, which is 5; gap 3 after 3, 6 and
    // 9, which is 3; gap 5 gives 2. Gap 0 means no interstitials, not one after each level.
    for (const Case c : {Case{2, 5}, Case{3, 3}, Case{5, 2}, Case{0, 0}}) {
        const SessionResult r = Launch(table, 10,
                                       {{"interstitialLevelGap", c.gap},
                                        {"bannerAdEnabled", true},
                                        {"openAdEnabled", true},
                                        {"interGap10Onward", 2}});
        EXPECT_EQ(r.levels, 10) << "gap " << c.gap;
        EXPECT_EQ(r.shows[static_cast<std::size_t>(FullScreenKind::Interstitial)], c.breaks)
            << "gap " << c.gap;
        EXPECT_EQ(r.violations, 0) << "gap " << c.gap;
        // Ten levels of 40 to 60 seconds of play, and their completion sequences.
        EXPECT_GE(r.gameSeconds, 10 * 43.0) << "gap " << c.gap;
        // Play alone takes 400 to 600 seconds. The bounds of 430 and 720 add 3 to 6 seconds a
        // level, and the upper one 60 more for the whole launch.
        EXPECT_LE(r.gameSeconds, 10 * 66.0 + 60.0) << "gap " << c.gap;
    }
}

TEST_F(FastPlayerTest, ALevelTemplateTheTableLacksStopsTheLaunchWithWhatToDo) {
    LevelTable table = TableOf(2.0);
    // Five levels go through all five templates, so the launch must reach the missing one. It is
    // expected to throw and not to fall back on another template's samples.
    table.templates.erase(2);
    try {
        Launch(table, 5, nlohmann::json::object());
        FAIL() << "the launch played a level the table has no sample of";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no sample of level template 2"), std::string::npos)
            << e.what();
    }
}

TEST_F(FastPlayerTest, TheFastFiguresDependOnTheSeedAndNotOnTheWorkers) {
    const fs::path tableFile = folder.Path() / "table.json";
    std::ofstream(tableFile) << TableOf(3.0).Write();
    std::ofstream(folder.Path() / "model.json")
        << R"({"sessionsPerPlayer": {"shape": "fixed", "value": 2},
               "levelsPerSession": {"shape": "uniform", "min": 2, "max": 12},
               "backgroundChancePerLevel": 0.3,
               "quitAfterAd": {"base": 0.1}})";
    // The file name carries both the workers and the seed, so no run reads another's figures. If a
    // run writes no file, the parse throws and the test fails.
    const auto run = [&](const std::string& jobs, const std::string& seed) {
        const fs::path out = folder.Path() / ("out" + jobs + "-" + seed + ".json");
        EXPECT_EQ(
            Run({"--player", "fast", "--level-table", tableFile.string(), "--sessions", "8",
                 "--seed", seed, "--jobs", jobs, "--model", (folder.Path() / "model.json").string(),
                 "--devices", "flagship:2,android8-2gb@IN", "--json", out.string()}),
            0);
        std::ifstream in(out);
        return nlohmann::json::parse(in);
    };
    // The whole report is compared, so nothing in it may depend on the number of workers. The run
    // with another seed must differ, or the equality would hold even for a report that ignores its
    // input.
    const nlohmann::json one = run("1", "3");
    EXPECT_EQ(one, run("4", "3"));
    EXPECT_NE(one, run("1", "4"));
    EXPECT_GT(one["variants"][0]["levelsPerSession"].get<double>(), 1.0);
}

TEST_F(FastPlayerTest, ACalibrationMeasuresEveryTemplateAndTheFastPlayerPlaysOnIt) {
    const fs::path table = folder.Path() / "measured.json";
    ASSERT_EQ(Run({"--calibrate", "--sessions", "2", "--jobs", "2", "--out", table.string()}), 0);
    std::string error;
    const std::optional<LevelTable> measured = LevelTable::Load(table, error);
    ASSERT_TRUE(measured) << error;
    // Two launches of two rounds of the five templates.
    EXPECT_EQ(measured->levelsPlayed, 20);
    ASSERT_EQ(measured->templates.size(), 5u);
    // The 20 levels spread evenly: 2 launches times 2 rounds gives 4 samples for each template.
    for (const auto& [level, samples] : measured->templates) {
        EXPECT_EQ(samples.size(), 4u) << "template " << level;
        for (const LevelTable::Sample& s : samples) {
            // A grab for each of the template's characters at least (1, 2, 3, 4 and 6).
            EXPECT_GE(s.grabs, level < 4 ? level + 1 : 6) << "template " << level;
        }
    }
    // The measured table must also be complete enough to play on, as a missing template would stop
    // a launch.
    EXPECT_EQ(Run({"--player", "fast", "--level-table", table.string(), "--sessions", "2"}), 0);
}

TEST_F(FastPlayerTest, ABadLevelTableIsAUsageError) {
    std::ofstream(folder.Path() / "bad.json") << R"({"version": 1, "templates": []})";
    // The first file is valid JSON but has no templates, the second does not exist. Both must end
    // with the usage exit code.
    for (const std::string& file :
         {(folder.Path() / "bad.json").string(), (folder.Path() / "missing.json").string()}) {
        EXPECT_EQ(Run({"--player", "fast", "--level-table", file, "--sessions", "1"}),
                  kUsageExitCode)
            << file;
    }
}

}  // namespace
}  // namespace app::simulate
