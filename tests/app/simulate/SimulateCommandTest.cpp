/*
 * Runs the simulate command in-process and checks its JSON figures and its usage errors. For each
 * test the fixture writes a small player model and a low-fill variant to a fresh temp folder.
 * RunToJson plays one fixed run on them with a given number of workers and parses the file it
 * wrote. One test compares two such runs and checks their ranges; the other expects the usage exit
 * code for each wrong command line.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/simulate/SimulateCommand.h"
#include "support/TempFolder.h"

namespace app::simulate {
namespace {

namespace fs = std::filesystem;

class SimulateCommandTest : public ::testing::Test {
  protected:
    // The folder member is built before this body runs, and each temporary stream closes at the
    // end of its statement, so both files are complete when a test starts.
    SimulateCommandTest() {
        // Short launches: the test is about the command, not about long play.
        std::ofstream(folder.Path() / "model.json")
            << R"({"sessionsPerPlayer": {"shape": "fixed", "value": 2},
                   "levelsPerSession": {"shape": "uniform", "min": 1, "max": 3},
                   "backgroundChancePerLevel": 0.3,
                   "quitAfterAd": {"base": 0.2}})";
        std::ofstream(folder.Path() / "lowfill.json")
            << R"({"name": "gap 2, low fill", "remoteConfig": {"interstitialLevelGap": 2},
                   "mediationSettings": {"interstitial": {"fillRate": 0.2}}})";
    }

    int Run(std::vector<std::string> words) {
        // Inserted before the pointers are taken, as growing the vector afterwards could leave
        // argv dangling.
        words.insert(words.begin(), "simulate");
        std::vector<const char*> argv;
        for (const std::string& w : words) {
            argv.push_back(w.c_str());
        }
        return RunSimulate(static_cast<int>(argv.size()), argv.data(), "webgrab");
    }

    nlohmann::json RunToJson(const std::string& jobs, const std::string& name) {
        const fs::path out = folder.Path() / name;
        const std::string shipped =
            (fs::path(WEBGRAB_SOURCE_DIR) / "sandbox" / "remote-config" / "default.json").string();
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failed
        // run the code goes on to the parse, which throws if the file holds no JSON.
        EXPECT_EQ(Run({"--sessions", "5", "--seed", "11", "--jobs", jobs, "--model",
                       (folder.Path() / "model.json").string(), "--variant", shipped, "--variant",
                       (folder.Path() / "lowfill.json").string(), "--devices",
                       "flagship:2,android8-2gb@IN", "--json", out.string()}),
                  0);
        std::ifstream in(out);
        return nlohmann::json::parse(in);
    }

    test::TempFolder folder;
};

TEST_F(SimulateCommandTest, TheFiguresDependOnTheSeedAndNotOnTheWorkers) {
    const nlohmann::json one = RunToJson("1", "one.json");
    const nlohmann::json three = RunToJson("3", "three.json");
    // One worker against three on the same seed: the parsed numbers are compared exactly, with no
    // tolerance.
    EXPECT_EQ(one, three);
    ASSERT_EQ(one["variants"].size(), 2u);
    EXPECT_EQ(one["variants"][0]["variant"], "default");
    EXPECT_EQ(one["variants"][1]["variant"], "gap 2, low fill");
    for (const nlohmann::json& v : one["variants"]) {
        EXPECT_EQ(v["sessions"], 5.0);
        // The model draws 1 to 3 levels for a launch, so the mean over the sessions has to lie in
        // that range too.
        EXPECT_GE(v["levelsPerSession"].get<double>(), 1.0);
        EXPECT_LE(v["levelsPerSession"].get<double>(), 3.0);
        EXPECT_GT(v["minutesPerSession"].get<double>(), 0.0);
        EXPECT_GT(v["fillRate"].get<double>(), 0.0);
        EXPECT_EQ(v["invariantViolations"], 0.0);
    }
    // The variant's network settings reached its players: a fifth of the interstitial loads
    // fill, where the default network fills most.
    EXPECT_LT(one["variants"][1]["fillRate"].get<double>(),
              one["variants"][0]["fillRate"].get<double>());
}

TEST_F(SimulateCommandTest, AWrongCommandLineIsAUsageError) {
    // lowfill.json exists and is valid JSON, but it describes a variant, so giving it as the model
    // must be refused for its content.
    const std::vector<std::vector<std::string>> wrong = {
        {"--devices", "flagship:0"},
        {"--devices", "flagship@usa"},
        {"--devices", ""},
        {"--variant", (folder.Path() / "missing.json").string()},
        {"--model", (folder.Path() / "lowfill.json").string()},
        {"--sessions", "0"},
        {"--player", "teleport"},
        {"--frobnicate"},
    };
    for (const auto& words : wrong) {
        EXPECT_EQ(Run(words), kUsageExitCode) << words[0] << " " << words.back();
    }
}

}  // namespace
}  // namespace app::simulate
