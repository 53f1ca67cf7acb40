/*
 * Plays one run twice, with the webgrab program itself and through the Dask driver script with
 * four workers, and expects the same table, JSON and CSV from both. Both are shell commands built
 * from the same options. Their combined output goes to a log in a temp folder, which is printed if
 * the command fails. The test skips itself when the system Python cannot import distributed.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs `command` with its stdout and stderr to `log`; its exit code.
int Shell(const std::string& command, const fs::path& log) {
    const test::CombinedRun run = test::RunCombined(command);
    std::ofstream(log, std::ios::binary) << run.output;
    return run.exitCode;
}

/// The lines of `text` that are rows of the table (the last line says how the run was made).
std::string TableOf(const std::string& text) {
    std::string table;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // With position 0, rfind can match only at the start of the line. The dropped lines tell
        // how a run was made, so they differ between a single run and a merge even when the
        // figures agree.
        if (line.rfind("simulated ", 0) != 0 && line.rfind("merged ", 0) != 0 &&
            line.rfind("simulate-dask: ", 0) != 0) {
            // getline strips the newline, so it is put back; a text with or without a final
            // newline gives the same table.
            table += line + "\n";
        }
    }
    return table;
}

TEST(SimulateDaskTest, ShardsPlayedOnALocalClusterOfFourWorkersMergeIntoTheSingleRun) {
    // Uses the same interpreter that runs the driver below. Any non-zero status skips the test,
    // including the one for a missing Python.
    if (std::system("/usr/bin/python3 -c \"import distributed\" > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "/usr/bin/python3 -c \"import distributed\" failed: the distro's "
                        "python3-distributed is not installed (scripts/packages/test lists it), "
                        "so the Dask driver is not run";
    }
    test::TempFolder folder;
    std::ofstream(folder / "model.json")
        << R"({"sessionsPerPlayer": {"shape": "uniform", "min": 1, "max": 3},
               "levelsPerSession": {"shape": "uniform", "min": 1, "max": 3},
               "backgroundChancePerLevel": 0.3, "quitAfterAd": {"base": 0.2}})";
    // Quoted because the path passes through a shell, where a space would split it.
    const std::string program = std::string("\"") + WEBGRAB_BINARY_DIR + "/webgrab\"";
    const std::string shipped = std::string(WEBGRAB_SOURCE_DIR) + "/sandbox/remote-config/";
    // One string serves both commands, so the two runs cannot drift apart in seed, model, variants
    // or devices.
    const std::string options = " --sessions 12 --seed 5 --model \"" +
                                (folder / "model.json").string() + "\" --variant \"" + shipped +
                                "default.json\" --variant \"" + shipped +
                                "gap2.json\" --devices flagship:2,android8-2gb@IN --jobs 1";
    const auto outputs = [&](const std::string& name) {
        return " --json \"" + (folder / (name + ".json")).string() + "\" --csv \"" +
               (folder / (name + ".csv")).string() + "\"";
    };
    ASSERT_EQ(Shell(program + " simulate" + options + outputs("single"), folder / "single.log"), 0)
        << ReadText(folder / "single.log");
    ASSERT_EQ(Shell("/usr/bin/python3 \"" + std::string(WEBGRAB_SOURCE_DIR) +
                        "/scripts/simulate-dask.py\" --webgrab " + program + " --workers 4" +
                        options + outputs("dask"),
                    folder / "dask.log"),
              0)
        << ReadText(folder / "dask.log");
    const std::string log = ReadText(folder / "dask.log");
    // Equal files alone would not show that the run was split; this line of the driver's log does.
    EXPECT_NE(log.find("merged 4 shards: 12 sessions per variant"), std::string::npos) << log;
    EXPECT_EQ(TableOf(log), TableOf(ReadText(folder / "single.log")));
    EXPECT_EQ(ReadText(folder / "dask.json"), ReadText(folder / "single.json"));
    EXPECT_EQ(ReadText(folder / "dask.csv"), ReadText(folder / "single.csv"));
    // The name of the second variant shows that the equal files hold real results.
    EXPECT_NE(ReadText(folder / "dask.json").find("\"gap2\""), std::string::npos);
}

}  // namespace
