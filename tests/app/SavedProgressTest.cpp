// The saved progress of a real run of the game: the built program is started, stopped by
// signals at arbitrary points, and its preferences file read afterwards with SQLite directly.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/HeadlessRunner.h"
#include "backends/sqlite/SqlitePrefsStore.h"
#include "support/RunningGame.h"
#include "support/SqliteWriteLock.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

using test::RunningGame;

// The file as another program sees it: whether it passes SQLite's integrity check, and the
// stored level counter (0 when absent).
struct StoredFile {
    bool exists = false;
    bool intact = false;
    int currentLevel = 0;
    std::string problem;  // What SQLite said when the file was not intact.
};

StoredFile ReadStore(const fs::path& file) {
    StoredFile stored;
    std::error_code ec;
    stored.exists = fs::exists(file, ec);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* verdict = sqlite3_column_text(stmt, 0);
            stored.problem = verdict ? reinterpret_cast<const char*>(verdict) : "no verdict";
            stored.intact = stored.problem == "ok";
        } else {
            stored.problem = sqlite3_errmsg(db);
        }
        sqlite3_finalize(stmt);
        stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT int_value FROM prefs WHERE key = 'CurrentLevel'", -1,
                               &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            stored.currentLevel = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
    } else {
        stored.problem = db ? sqlite3_errmsg(db) : "out of memory";
    }
    sqlite3_close_v2(db);
    if (!stored.intact) {
        for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
            stored.problem += "; " + entry.path().filename().string() + " " +
                              std::to_string(entry.is_regular_file(ec) ? entry.file_size(ec) : 0);
        }
    }
    return stored;
}

// The game is killed many times at arbitrary points of play, each run going on from what the
// last kill left. After each kill the file opens and is whole, the level counter has not gone
// back, and it holds what the run printed as reached, or the one level after it when the kill
// came between that level's save and its line: never less.
TEST(SavedProgressTest, AKillAtAnyMomentKeepsTheFileWholeAndLosesAtMostTheLastFrame) {
    constexpr int kRounds = 10;
    test::TempFolder data;
    const fs::path file = data / platform::SqlitePrefsStore::kFileName;
    std::mt19937 random(20261223);
    int stored = 0;
    int levelsPlayed = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // After 0 to 2 more levels, some way into the next one.
        const int levels = std::uniform_int_distribution<int>(0, 2)(random);
        const int waitMs = std::uniform_int_distribution<int>(0, 100)(random);
        levelsPlayed += levels;
        RunningGame game(data.Path(), {"--levels", "100000", "--seed", std::to_string(round + 1)});
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(game.ReadUntil(RunningGame::kProgress, levels, waitMs)) << game.Text();
        ASSERT_EQ(game.Stop(SIGKILL), -SIGKILL) << game.Text();

        const int printed = game.LastPrintedLevel().value_or(stored);
        const StoredFile after = ReadStore(file);
        // A kill before the first save may leave no file at all, and nothing is lost then.
        EXPECT_TRUE(after.exists || stored == 0);
        EXPECT_TRUE(after.intact || !after.exists) << after.problem;
        EXPECT_GE(after.currentLevel, stored);
        EXPECT_GE(after.currentLevel, printed);
        EXPECT_LE(after.currentLevel, printed + 1);
        stored = after.currentLevel;
    }
    // The kills came during play, not only before it: each round's levels count.
    EXPECT_GE(stored, levelsPlayed);
    EXPECT_GT(levelsPlayed, 0);
}

struct SignalCase {
    const char* name;
    int signal;
    int exitCode;
};

class SavedProgressSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SavedProgressSignalTest, EndsTheRunInOrderWithTheShellsCode) {
    const SignalCase& c = GetParam();
    test::TempFolder data;
    RunningGame game(data.Path(), {"--levels", "100000"});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.ReadUntil(RunningGame::kProgress, 2)) << game.Text();
    EXPECT_EQ(game.Stop(c.signal), c.exitCode) << game.Text();

    const std::vector<std::string> lines = game.Lines();
    // The summary, then only the ad figures and the count of the ad layer's broken invariants.
    const auto summary = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
        return line.rfind("ads: ", 0) != 0 && line.rfind("invariants: ", 0) != 0;
    });
    ASSERT_NE(summary, lines.rend()) << game.Text();
    EXPECT_EQ(summary->rfind("summary: levels ", 0), 0u) << game.Text();
    const std::optional<int> printed = game.LastPrintedLevel();
    ASSERT_TRUE(printed);
    const StoredFile after = ReadStore(data / platform::SqlitePrefsStore::kFileName);
    EXPECT_TRUE(after.intact);
    EXPECT_EQ(after.currentLevel, *printed);
}

INSTANTIATE_TEST_SUITE_P(Signals, SavedProgressSignalTest,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT, 130},
                                           SignalCase{"SIGTERM", SIGTERM, 143}),
                         [](const ::testing::TestParamInfo<SignalCase>& p) {
                             return std::string(p.param.name);
                         });

// Another program holds the file locked while the game starts: the game plays, in memory, and
// does not replace the level in the file with its own smaller one; the next run goes on from it.
TEST(SavedProgressTest, AStoreLockedAtStartKeepsTheLevelOfTheFile) {
    test::TempFolder data;
    const fs::path file = data / platform::SqlitePrefsStore::kFileName;
    {
        platform::SqlitePrefsStore earlier(file);
        earlier.SetInt("CurrentLevel", 180);
        earlier.SetInt("ActualLevel", 0);
    }
    {
        sqlite3* lock = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &lock, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(lock, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        RunningGame game(data.Path(), {"--levels", "2"});
        ASSERT_TRUE(game.Started());
        const int code = game.Finish();
        sqlite3_close_v2(lock);
        // Its progress never reached the file, and the run says so.
        ASSERT_EQ(code, app::kPrefsNotSavedExitCode) << game.Text();
        EXPECT_NE(game.Text().find("progress: CurrentLevel 2 not saved\n"), std::string::npos)
            << game.Text();
        EXPECT_NE(game.Text().find(", prefs not saved (kept in memory)\n"), std::string::npos)
            << game.Text();
        // It played from the start, since it could not read the file.
        EXPECT_EQ(game.LastPrintedLevel(), 2) << game.Text();
    }
    EXPECT_EQ(ReadStore(file).currentLevel, 180);

    RunningGame next(data.Path(), {"--levels", "1"});
    ASSERT_TRUE(next.Started());
    ASSERT_EQ(next.Finish(), 0) << next.Text();
    EXPECT_EQ(next.LastPrintedLevel(), 181) << next.Text();
    EXPECT_EQ(ReadStore(file).currentLevel, 181);
}

using WriteLock = test::SqliteWriteLock;

void WriteLevel(const fs::path& file, int level) {
    platform::SqlitePrefsStore earlier(file);
    earlier.SetInt("CurrentLevel", level);
    earlier.SetInt("ActualLevel", 0);
}

// While another program holds the write lock the game plays on at its pace (a frame never waits
// for the lock), each progress line says the level is not saved yet and what the file holds,
// and once the lock goes the level is saved and said so.
TEST(SavedProgressTest, ALockHeldDuringPlayNeitherStallsTheGameNorLosesItsProgress) {
    test::TempFolder data;
    const fs::path file = data / platform::SqlitePrefsStore::kFileName;
    WriteLevel(file, 40);
    WriteLock lock(file);
    ASSERT_TRUE(lock.Ok());
    RunningGame game(data.Path(), {"--levels", "100000"});
    ASSERT_TRUE(game.Started());
    // With a wait for the lock in every frame these lines would take minutes to come.
    ASSERT_TRUE(game.ReadUntil(RunningGame::kProgress, 2)) << game.Text();
    EXPECT_NE(game.Text().find("progress: CurrentLevel 41 not saved (the file holds 40)\n"),
              std::string::npos)
        << game.Text();
    EXPECT_NE(game.Text().find("progress: CurrentLevel 42 not saved (the file holds 40)\n"),
              std::string::npos)
        << game.Text();
    EXPECT_EQ(ReadStore(file).currentLevel, 40);

    lock.Release();
    const int unsavedLines = 2;
    // The next line of the counter is a saved one, within a second of frames or a level.
    for (int lines = unsavedLines + 1;; ++lines) {
        ASSERT_TRUE(game.ReadUntil(RunningGame::kProgress, lines)) << game.Text();
        const std::vector<std::string> all = game.Lines();
        const auto last = std::find_if(all.rbegin(), all.rend(), [](const std::string& line) {
            return line.rfind(RunningGame::kProgress, 0) == 0;
        });
        if (last->find("not saved") == std::string::npos) {
            break;
        }
        ASSERT_LT(lines, 6) << game.Text();
    }
    ASSERT_EQ(game.Stop(SIGTERM), 143) << game.Text();
    const std::optional<int> printed = game.LastPrintedLevel();
    ASSERT_TRUE(printed);
    EXPECT_EQ(ReadStore(file).currentLevel, *printed);
    EXPECT_NE(game.Text().find(", prefs saved\n"), std::string::npos) << game.Text();
}

// A lock that outlasts the run: the last save waits a bounded time, fails, and the run ends with
// its own exit code and a summary that says the progress did not reach the file.
TEST(SavedProgressTest, ARunWhoseLastSaveFailsSaysSoAndEndsWithItsExitCode) {
    test::TempFolder data;
    const fs::path file = data / platform::SqlitePrefsStore::kFileName;
    WriteLevel(file, 40);
    WriteLock lock(file);
    ASSERT_TRUE(lock.Ok());
    RunningGame game(data.Path(), {"--levels", "2"});
    ASSERT_TRUE(game.Started());
    EXPECT_EQ(game.Finish(), app::kPrefsNotSavedExitCode) << game.Text();
    EXPECT_NE(game.Text().find("progress: CurrentLevel 42 not saved (the file holds 40)\n"),
              std::string::npos)
        << game.Text();
    EXPECT_NE(game.Text().find(" failed saves)\n"), std::string::npos) << game.Text();
    EXPECT_EQ(game.Text().find(", prefs saved"), std::string::npos) << game.Text();
    lock.Release();
    EXPECT_EQ(ReadStore(file).currentLevel, 40);
}

}  // namespace
