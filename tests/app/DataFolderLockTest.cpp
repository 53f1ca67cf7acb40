// One data folder, one game: a second copy of the game on a folder that another copy plays on
// is refused, whichever program (headless, or the window program after the hand-off) holds it,
// and the first copy's saved progress never goes back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/DataDirLock.h"
#include "backends/sqlite/SqlitePrefsStore.h"
#include "support/RunningGame.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using test::RunningGame;

constexpr const char* kRefusal = "is in use by another copy of the game";

// The saved level counter, read as another program would (0 when there is none).
int StoredLevel(const fs::path& dataDir) {
    const fs::path file = dataDir / platform::SqlitePrefsStore::kFileName;
    sqlite3* db = nullptr;
    int level = 0;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT int_value FROM prefs WHERE key = 'CurrentLevel'", -1,
                               &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            level = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return level;
}

// The lines of `run`'s output that hold `text`.
std::vector<std::string> LinesWith(const RunningGame& run, const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : run.Lines()) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// A second copy started on `dataDir` while `holder` plays there: it ends at once with the
// folder's exit code and one line that names the folder and the holder, and plays nothing.
void ExpectRefused(const fs::path& dataDir, const RunningGame& holder,
                   const std::vector<std::string>& args, RunningGame::Launch launch) {
    launch.log = true;
    RunningGame second(dataDir, args, launch);
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.Finish(), app::kDataFolderInUseExitCode) << second.Text();
    const std::vector<std::string> refusals = LinesWith(second, kRefusal);
    ASSERT_EQ(refusals.size(), 1u) << second.Text();
    EXPECT_NE(refusals[0].find(dataDir.string()), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[0].find("(process " + std::to_string(holder.Pid()) + ")"), std::string::npos)
        << refusals[0];
    EXPECT_NE(refusals[0].find("--data-dir"), std::string::npos) << refusals[0];
    EXPECT_TRUE(LinesWith(second, RunningGame::kProgress).empty()) << second.Text();
    EXPECT_TRUE(LinesWith(second, "summary:").empty()) << second.Text();
}

// In one process as in two, the folder has one holder at a time.
TEST(DataFolderLockTest, ASecondLockOnTheFolderIsRefusedUntilTheFirstGoes) {
    test::TempFolder data;
    {
        const app::DataDirLock first(data.Path());
        EXPECT_TRUE(first.Held());
        try {
            const app::DataDirLock second(data.Path());
            ADD_FAILURE() << "a second lock on the folder was taken";
        } catch (const app::DataFolderInUse& refusal) {
            EXPECT_NE(std::string(refusal.what())
                          .find(data.Path().string() + " " + kRefusal + " (process " +
                                std::to_string(getpid()) + ")"),
                      std::string::npos)
                << refusal.what();
        }
    }
    const app::DataDirLock again(data.Path());
    EXPECT_TRUE(again.Held());
}

struct FirstEnd {
    const char* name;
    int signal;
    int exitCode;
};

class DataFolderLockRunTest : public ::testing::TestWithParam<FirstEnd> {};

// Two headless runs on one folder: the second is refused while the first plays, the first's
// progress goes on one level at a time and is in the file at its end, and once it has ended,
// in order or killed, the next run goes on from its level.
TEST_P(DataFolderLockRunTest, ASecondRunIsRefusedAndNoLevelIsLost) {
    const FirstEnd& end = GetParam();
    test::TempFolder data;
    RunningGame first(data.Path(), {"--levels", "100000", "--seed", "1"});
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.ReadUntil(RunningGame::kProgress, 2)) << first.Text();

    ExpectRefused(data.Path(), first, {"--levels", "3", "--seed", "2"}, {});

    ASSERT_TRUE(first.ReadUntil(RunningGame::kProgress, 4)) << first.Text();
    EXPECT_EQ(first.Stop(end.signal), end.exitCode) << first.Text();
    const std::vector<std::string> progress = LinesWith(first, RunningGame::kProgress);
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i], RunningGame::kProgress + std::to_string(i + 1));
    }
    const int printed = first.LastPrintedLevel().value_or(0);
    const int stored = StoredLevel(data.Path());
    // A kill may come between a level's save and its line.
    EXPECT_GE(stored, printed);
    EXPECT_LE(stored, printed + 1);

    RunningGame next(data.Path(), {"--levels", "1"});
    ASSERT_TRUE(next.Started());
    ASSERT_EQ(next.Finish(), 0) << next.Text();
    EXPECT_EQ(next.LastPrintedLevel(), stored + 1) << next.Text();
    EXPECT_EQ(StoredLevel(data.Path()), stored + 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, DataFolderLockRunTest,
                         ::testing::Values(FirstEnd{"Stopped", SIGTERM, 143},
                                           FirstEnd{"Killed", SIGKILL, -SIGKILL}),
                         [](const ::testing::TestParamInfo<FirstEnd>& p) {
                             return std::string(p.param.name);
                         });

// `webgrab` hands a run with a window to `webgrab-window` in its place: the window program
// takes the folder (the hand-off does not lock it out) and holds it for its run, and it is
// refused in turn on a folder that a headless run holds.
TEST(DataFolderLockTest, TheWindowProgramTakesTheFolderAfterTheHandOffAndHoldsIt) {
    test::TempFolder data;
    const std::string shot = (data / "shot.png").string();
    const RunningGame::Launch window{false, true};
    {
        RunningGame windowed(data.Path(),
                             {"--screenshot", shot, "--frames", "1000000", "--bot", "--seed", "3"},
                             window);
        ASSERT_TRUE(windowed.Started());
        if (!windowed.ReadUntil("[I] menu: ", 1)) {
            if (windowed.Text().find("No window for the screenshot") != std::string::npos) {
                GTEST_SKIP() << "no OpenGL 3.3 context through SDL's offscreen (EGL) driver: "
                             << windowed.Text();
            }
            FAIL() << windowed.Text();
        }
        ExpectRefused(data.Path(), windowed, {"--levels", "1"}, {});
        EXPECT_EQ(windowed.Stop(SIGTERM), 143) << windowed.Text();
    }
    RunningGame headless(data.Path(), {"--levels", "100000"});
    ASSERT_TRUE(headless.Started());
    ASSERT_TRUE(headless.ReadUntil(RunningGame::kProgress, 1)) << headless.Text();
    ExpectRefused(data.Path(), headless, {"--screenshot", shot, "--frames", "10"}, window);
    EXPECT_EQ(headless.Stop(SIGTERM), 143) << headless.Text();
}

}  // namespace
