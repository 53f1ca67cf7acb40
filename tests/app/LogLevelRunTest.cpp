#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/sim/SimRecord.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

/// Runs the built game headless for 120 frames on `dataDir` with `arguments`; stdout and
/// stderr apart.
test::SplitRun RunGame(const fs::path& dataDir, const std::string& arguments) {
    return test::RunSplit(test::GameProgram() + " --headless --frames 120 --data-dir \"" +
                              dataDir.string() + "\"" + test::SourceAssets() + " " + arguments,
                          dataDir);
}

int CountStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

/// The records of the mediation SDK in the data folder's record file.
int MediationRecords(const fs::path& dataDir) {
    int count = 0;
    for (const std::string& line : test::FileLines(dataDir / platform::sim::SimRecord::kFileName)) {
        const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
        count += record.is_object() && record.value("service", "") == "MediationSdk" ? 1 : 0;
    }
    return count;
}

TEST(LogLevelRunTest, TheTerminalShowsTheLevelAskedForAndTheRecordKeepsEveryCall) {
    struct Case {
        std::string arguments;
        bool debug;
        bool info;
    };
    const Case cases[] = {
        {"", false, true},
        {"-v", true, true},
        {"--log-level debug", true, true},
        {"-q", false, false},
        {"--log-level error", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("webgrab --headless --frames 120 " + c.arguments);
        test::TempFolder data;
        const test::SplitRun run = RunGame(data.Path(), c.arguments);
        ASSERT_EQ(run.exitCode, 0);
        // The run's own lines on stdout, whatever the log level.
        EXPECT_EQ(CountStarting(run.out, "summary: frames 120, "), 1);
        EXPECT_EQ(CountStarting(run.out, "ads: "), 6);
        // The record keeps every call and notification of the mediation SDK: its subscriptions
        // at start-up, its initialisation, the first loads.
        const int records = MediationRecords(data.Path());
        EXPECT_GT(records, 20);
        const int shown = CountStarting(run.err, "[D] SimMediationSdk: {");
        EXPECT_EQ(shown, c.debug ? records : 0);
        EXPECT_EQ(CountStarting(run.err, "[D] ") > 0, c.debug);
        EXPECT_EQ(CountStarting(run.err, "[I] ") > 0, c.info);
        EXPECT_EQ(CountStarting(run.err, "[I] SimMediationSdk: "), 0);
        EXPECT_EQ(CountStarting(run.err, "[E] "), 0);
    }
}

}  // namespace
