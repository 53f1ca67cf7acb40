/*
 * Plays the built game as a separate program, headless and on temporary data folders, and judges
 * the run by what it leaves behind: exit code, log text, record file, preferences and report.
 * RunGame builds the command line and hands back the log; the tests then read the record as one
 * JSON object a line, the run line first, and Find walks it by call name. Files that steer a run,
 * such as the simulator settings or the remote configuration, have to be in the data folder before
 * RunGame starts the program. Each test makes its own folders, so no state passes from one to the
 * next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/sim/SimRecord.h"
#include "backends/sqlite/SqlitePrefsStore.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

/// Runs the built game headless on `dataDir` for `frames` frames; returns its exit code, with
/// its output in `log`.
int RunGame(const fs::path& dataDir, int seed, std::string& log, int frames = 120,
            const std::string& extra = "") {
    // `extra` is glued on at the very end, so it has to begin with its own space.
    const test::CombinedRun run =
        test::RunCombined(test::GameProgram() + " --headless --frames " + std::to_string(frames) +
                          " --seed " + std::to_string(seed) + " --data-dir \"" + dataDir.string() +
                          "\"" + test::SourceAssets() + extra);
    // The text is replaced, not appended: after several runs into one string only the last run's
    // output is left.
    log = run.output;
    return run.exitCode;
}

using test::FileLines;

/// Index of the first record at or after `from` whose "call" is `call`; -1 when none.
int Find(const std::vector<nlohmann::json>& records, const std::string& call, int from = 0) {
    // A `from` at or past the end runs no pass and gives -1, so a caller may pass the index after
    // the last record.
    for (int i = from; i < static_cast<int>(records.size()); ++i) {
        // The run line has no call.
        if (records[static_cast<std::size_t>(i)].value("call", "") == call) {
            return i;
        }
    }
    return -1;
}

TEST(HeadlessRunTest, AnalyticsRecordIsJsonLinesWithTheStartUpCallsInOrder) {
    test::TempFolder data;
    std::string log;
    ASSERT_EQ(RunGame(data.Path(), 5, log), 0) << log;

    const auto lines = FileLines(data / platform::sim::SimRecord::kFileName);
    // The first line and the first record are read below without another check, so an empty file
    // has to end the test here.
    ASSERT_FALSE(lines.empty()) << log;
    std::vector<nlohmann::json> records;
    for (const std::string& line : lines) {
        // Checking first turns a broken line into a failure that shows the line, where parse would
        // throw.
        ASSERT_TRUE(nlohmann::json::accept(line)) << line;
        records.push_back(nlohmann::json::parse(line));
    }
    // The run line comes first and names the seed.
    EXPECT_TRUE(records[0].contains("run")) << lines[0];
    EXPECT_EQ(records[0]["seed"], 5) << lines[0];
    // Each search starts one past the hit before it, so the found indices prove the order. A
    // missing call gives -1 and lets the next search begin again at 0; the assertions below end
    // the test before -1 could be used as an index.
    const int consent = Find(records, "SetConsent");
    const int check = Find(records, "CheckAndFixDependencies", consent + 1);
    const int answer = Find(records, "DependencyCheckAnswer", check + 1);
    const int crash = Find(records, "SetCrashReportCollectionEnabled", answer + 1);
    ASSERT_GE(consent, 0) << log;
    ASSERT_GT(check, consent) << log;
    ASSERT_GT(answer, check) << log;
    ASSERT_GT(crash, answer) << log;
    // The count is checked too, because the loop below would also pass on an empty list.
    EXPECT_EQ(records[static_cast<std::size_t>(consent)]["consent"].size(), 4u);
    for (const auto& entry : records[static_cast<std::size_t>(consent)]["consent"]) {
        EXPECT_EQ(entry["status"], "Granted");
    }
    EXPECT_EQ(records[static_cast<std::size_t>(answer)]["status"], "Available");
    EXPECT_EQ(records[static_cast<std::size_t>(crash)]["enabled"], true);
    // The answer comes in a later frame than the question.
    EXPECT_GT(records[static_cast<std::size_t>(answer)]["frame"].get<int>(),
              records[static_cast<std::size_t>(check)]["frame"].get<int>());
    EXPECT_NE(log.find("=================> Firebase Initialized Successfully =================>"),
              std::string::npos)
        << log;

    // The session was counted and reached the file at the orderly quit.
    platform::SqlitePrefsStore prefs(data / platform::SqlitePrefsStore::kFileName);
    // The folder was new, so the 1 is this run's session alone.
    EXPECT_EQ(prefs.GetInt("GameSession"), 1);
}

TEST(HeadlessRunTest, SameSeedGivesTheSameRecordAndFailureIsRecordedAsSet) {
    test::TempFolder first;
    test::TempFolder second;
    std::string log;
    ASSERT_EQ(RunGame(first.Path(), 9, log), 0) << log;
    ASSERT_EQ(RunGame(second.Path(), 9, log), 0) << log;
    // Only the run line's start time may differ.
    std::vector<std::string> a = FileLines(first / platform::sim::SimRecord::kFileName);
    std::vector<std::string> b = FileLines(second / platform::sim::SimRecord::kFileName);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    auto runA = nlohmann::json::parse(a[0]);
    auto runB = nlohmann::json::parse(b[0]);
    // With that one field gone the rest of the run line, its seed and settings included, still has
    // to agree.
    runA.erase("run");
    runB.erase("run");
    EXPECT_EQ(runA, runB);
    // The other lines are compared as text, so a different order of calls or a number written
    // differently counts as a difference as well.
    EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.end()),
              std::vector<std::string>(b.begin() + 1, b.end()));

    test::TempFolder failing;
    // The temporary stream closes at the end of this statement, which puts the settings on disk
    // before the game starts.
    std::ofstream(failing / "sim-settings.json") << R"({"dependencyStatus": "UnavailableMissing"})";
    ASSERT_EQ(RunGame(failing.Path(), 9, log), 0) << log;
    const auto lines = FileLines(failing / platform::sim::SimRecord::kFileName);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(nlohmann::json::parse(lines[0])["settings"]["dependencyStatus"],
              "UnavailableMissing");
    // Without this flag the loop would pass on a record that holds no answer.
    bool answered = false;
    for (const std::string& line : lines) {
        const auto record = nlohmann::json::parse(line);
        if (record.value("call", "") == "DependencyCheckAnswer") {
            EXPECT_EQ(record["status"], "UnavailableMissing");
            answered = true;
        }
        // After a failed check the start-up must not go on to the app instance.
        EXPECT_NE(record.value("call", ""), "ObtainDefaultAppInstance");
    }
    EXPECT_TRUE(answered);
    EXPECT_NE(log.find("=================> Firebase Initialization Failed =================>"),
              std::string::npos);
}

TEST(HeadlessRunTest, TheMenuBannersDecisionIsInTheRecordWithItsSecondsAndTheReportIsWritten) {
    test::TempFolder data;
    std::string log;
    const fs::path report = data / "report.json";
    // The scene test below sees the menu by frame 200, so 600 frames leave time for its banner to
    // be decided.
    ASSERT_EQ(RunGame(data.Path(), 9, log, 600, " --report \"" + report.string() + "\""), 0) << log;
    std::vector<nlohmann::json> decisions;
    for (const std::string& line : FileLines(data / platform::sim::SimRecord::kFileName)) {
        const auto record = nlohmann::json::parse(line);
        if (record.value("call", "") == "Decision") {
            decisions.push_back(record);
        }
    }
    ASSERT_FALSE(decisions.empty()) << log;
    // This refers into `decisions`, so nothing may be added to that vector from here on.
    const nlohmann::json& banner = decisions.front();
    EXPECT_EQ(banner["service"], "AdController");
    EXPECT_EQ(banner["format"], "Banner");
    EXPECT_EQ(banner["opportunity"], "menu_banner");
    EXPECT_GT(banner["frame"].get<int>(), 0);
    EXPECT_GT(banner["realSeconds"].get<double>(), 0.0);
    EXPECT_GT(banner["gameSeconds"].get<double>(), 0.0);
    EXPECT_TRUE(banner.contains("code") && banner.contains("reason") && banner.contains("level"));

    std::ifstream in(report);
    const nlohmann::json doc = nlohmann::json::parse(in);
    EXPECT_EQ(doc["version"], 1);
    // The report counts the same decisions, a deferral being decided again later.
    int bannerOpportunities = 0;
    // An opportunity deferred twice and then decided adds 0 + 0 + 1 and so counts once, as in the
    // report.
    for (const nlohmann::json& d : decisions) {
        bannerOpportunities += d["format"] == "Banner" && d["decision"] != "deferred" ? 1 : 0;
    }
    EXPECT_EQ(doc["formats"]["Banner"]["opportunities"], bannerOpportunities);
}

TEST(HeadlessRunTest, WithoutTheBotTheRunStaysOnTheSplashAndThenTheMenu) {
    struct Case {
        int frames;
        const char* scene;
    };
    // The splash starts in the second frame and gives way to the menu three seconds later.
    const Case cases[] = {{120, "Splash"}, {170, "Splash"}, {200, "MainMenu"}, {400, "MainMenu"}};
    // At 60 frames a second three seconds are 180 frames, which puts the change near frame 182:
    // the case of 170 ends shortly before it, the case of 200 shortly after.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        test::TempFolder data;
        std::string log;
        ASSERT_EQ(RunGame(data.Path(), 3, log, c.frames), 0) << log;
        EXPECT_NE(log.find("summary: frames " + std::to_string(c.frames) + ", "), std::string::npos)
            << log;
        // The comma in front and the line break behind make the scene's whole name match, at the
        // end of its line.
        EXPECT_NE(log.find(std::string(", scene ") + c.scene + "\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("level 1"), std::string::npos) << "nobody pressed PLAY";
    }
}

/// How often `fragment` occurs in `text`.
int Occurrences(const std::string& text, const std::string& fragment) {
    int count = 0;
    // The search goes on behind each hit, so hits do not overlap: "aa" occurs twice in "aaaa". The
    // fragment must not be empty, or the position would never advance.
    for (std::size_t at = text.find(fragment); at != std::string::npos;
         at = text.find(fragment, at + fragment.size())) {
        ++count;
    }
    return count;
}

TEST(HeadlessRunTest, ARecordOnAFullDiskIsOneErrorLineAndACountAtTheEnd) {
    test::TempFolder data;
    // Opening /dev/full succeeds and each write to it fails for lack of space, so the run meets a
    // full disk without filling one.
    fs::create_symlink("/dev/full", data / platform::sim::SimRecord::kFileName);
    std::string log;
    ASSERT_EQ(RunGame(data.Path(), 5, log), 0) << log;
    EXPECT_EQ(Occurrences(log, "Cannot write a record to"), 1) << log;
    // The system's reason stands twice in the whole log, however many lines were lost.
    EXPECT_EQ(Occurrences(log, "No space left on device"), 2) << log;
    // Every line was lost, and the summary says how many.
    const std::size_t at = log.find("\nrecord: ");
    ASSERT_NE(at, std::string::npos) << log;
    int failed = 0;
    int tried = 0;
    // A result of 2 means that both counts were read.
    ASSERT_EQ(
        std::sscanf(log.c_str() + at, "\nrecord: %d of %d lines not written", &failed, &tried), 2)
        << log.substr(at, 200);
    // Equal counts alone would also hold for 0 of 0, so this first makes sure that lines were
    // really tried.
    EXPECT_GT(failed, 10);
    EXPECT_EQ(failed, tried);
}

TEST(HeadlessRunTest, AHugeRemoteValueWithEscapeSequencesIsLoggedBoundedAndEscaped) {
    test::TempFolder data;
    // A policy document of a megabyte, four times what the log may hold, that sets the
    // terminal's title and clears its screen. (Ten megabytes took the sanitizer builds' fetch
    // worker past the backend's wait on a busy machine.)
    const std::string value = "\x1B]0;owned\x07\x1B[2J" + std::string(1 << 20, 'x');
    std::ofstream(data / "remote-config.json")
        << nlohmann::json({{"interstitialLevelGap", 5}, {"Device_Settings", value}}).dump();
    std::string log;
    // Failure messages quote only the start of the log, which could be huge if the bound did not
    // hold.
    ASSERT_EQ(RunGame(data.Path(), 5, log), 0) << log.substr(0, 4000);
    EXPECT_NE(log.find(R"(Android Ads Settings Fetched Sucessfully Data: \u001B]0;owned\u0007)"
                       R"(\u001B[2Jxxx)"),
              std::string::npos)
        << log.substr(0, 4000);
    EXPECT_NE(log.find(" more bytes)"), std::string::npos);
    EXPECT_EQ(log.find('\x1B'), std::string::npos);
    EXPECT_EQ(log.find('\x07'), std::string::npos);
    // The bound is 262144 bytes, while the value alone has 1048576 letters.
    EXPECT_LT(log.size(), 256u * 1024u);
}

}  // namespace
