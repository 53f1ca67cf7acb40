#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "backends/sqlite/SqlitePrefsStore.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

/// Runs the built game headless with `arguments`; returns its exit status, with stdout and
/// stderr together in `log`.
int RunGame(const fs::path& dataDir, const std::string& arguments, std::string& log) {
    const test::CombinedRun run =
        test::RunCombined(test::GameProgram() + " --headless " + arguments + " --data-dir \"" +
                          dataDir.string() + "\"" + test::SourceAssets());
    log = run.output;
    return run.exitCode;
}

TEST(AdsTestRunTest, TheAdTestSceneStartsAfterTheSplashWithTheAdsOfTheSplash) {
    test::TempFolder data;
    std::string log;
    // Past the splash's three seconds and the SDK's start.
    ASSERT_EQ(RunGame(data.Path(), "--scene ads-test --frames 400 --seed 4", log), 0) << log;
    EXPECT_NE(log.find("summary: frames 400, "), std::string::npos) << log;
    EXPECT_NE(log.find(", scene AdsTest\n"), std::string::npos) << log;
    // The ad controller of the splash started the SDK, and the menu never came.
    EXPECT_NE(log.find("MAX SDK Initialized"), std::string::npos) << log;
    EXPECT_EQ(log.find("-------- Showing Banner ad --------"), std::string::npos) << log;
    EXPECT_EQ(log.find("[E] "), std::string::npos) << log;

    // One controller, one session: the panel's scene brings none of its own.
    platform::SqlitePrefsStore prefs(data / platform::SqlitePrefsStore::kFileName);
    EXPECT_EQ(prefs.GetInt("GameSession"), 1);
}

}  // namespace
