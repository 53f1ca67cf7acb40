/*
 * Records runs of the built program into capture files, then has new processes replay them and
 * compares the outcome. The run's summary and the replay's verdict are read from standard output,
 * the reasons for a refusal from the log. The tests cover a faithful replay, a capture with one
 * changed checkpoint, files that cannot be read as captures, and command lines that a replay
 * refuses. Changed captures are made by parsing a good one, altering one part and writing it back,
 * so the rest stays valid.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/ExitCodes.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

/// Runs the built program with `args` (the assets given); returns its exit code, with its
/// standard output in `out` and its log in `err`.
int RunGame(const test::TempFolder& folder, const std::string& args, std::string& out,
            std::string& err) {
    // Both output strings are replaced on each call, so a test must take what it needs from one
    // run before it starts the next.
    const test::SplitRun run =
        test::RunSplit(test::GameProgram() + test::SourceAssets() + " " + args, folder.Path());
    out = test::JoinedLines(run.out);
    err = test::JoinedLines(run.err);
    return run.exitCode;
}

/// The summary line's state hash; empty when there is none.
std::string SummaryHash(const std::string& out) {
    std::smatch match;
    // The dot does not match a line end in this regex syntax, so the 16 hex digits must stand on
    // the summary line itself.
    const std::regex hash("summary: .*state hash ([0-9a-f]{16})");
    return std::regex_search(out, match, hash) ? match[1].str() : std::string();
}

// A missing or malformed file makes parse throw, which fails the test that called it.
nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

void WriteText(const fs::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program is started on it.
    std::ofstream(file) << text;
}

TEST(CaptureReplayTest, AHeadlessRunWithFaultsReplaysInAFreshFolderToTheSameStateHash) {
    test::TempFolder folder;
    const fs::path data = folder / "data";
    const fs::path capture = folder / "run.json";
    std::string out;
    std::string err;
    // A first run leaves saved progress: the captured run starts from it.
    ASSERT_EQ(
        RunGame(folder, "--headless --levels 2 --data-dir \"" + data.string() + "\"", out, err), 0)
        << err;
    // Faults, a remote value, offline and background times and the seed all shape this run. The
    // replay below gets none of them on its command line and has to take them from the capture.
    ASSERT_EQ(
        RunGame(folder,
                "--headless --levels 4 --seed 7 --fault interstitial:no-fill@2 --fault "
                "rewarded:late=2.5@50% --fault app-open:worker-thread --remote-set "
                "interstitialLevelGap=1 --offline-at 20:5 --background-at 30:2 --data-dir \"" +
                    data.string() + "\" --capture \"" + capture.string() + "\"",
                out, err),
        0)
        << err;
    // Kept now because the replay overwrites out.
    const std::string captured = SummaryHash(out);
    ASSERT_FALSE(captured.empty()) << out;
    EXPECT_NE(out.find("capture: "), std::string::npos) << out;

    // What the run read from outside is in the capture: the saved progress among the files.
    const nlohmann::json document = ReadJson(capture);
    EXPECT_EQ(document["webgrabCapture"], 1);
    bool prefs = false;
    for (const auto& file : document["files"]["dataFolder"]) {
        prefs = prefs || file["path"] == "prefs.sqlite3";
    }
    EXPECT_TRUE(prefs) << "the starting preferences are not captured";
    // One entry for each of the three --fault options above.
    EXPECT_EQ(document["options"]["faults"].size(), 3U);

    // The replay plays in a folder of its own: the captured run's folder is left alone.
    const auto before = fs::last_write_time(data / "prefs.sqlite3");
    ASSERT_EQ(RunGame(folder, "--replay \"" + capture.string() + "\"", out, err), 0) << out << err;
    EXPECT_EQ(SummaryHash(out), captured) << out;
    EXPECT_NE(out.find("replay: the same run as captured: "), std::string::npos) << out;
    // The replay prints its own hash and the captured one; both must be the value read from the
    // first run.
    EXPECT_NE(out.find("state hash " + captured + " (captured " + captured + ")"),
              std::string::npos)
        << out;
    EXPECT_EQ(fs::last_write_time(data / "prefs.sqlite3"), before);
}

TEST(CaptureReplayTest, AnAlteredCheckpointIsReportedAtItsFrame) {
    test::TempFolder folder;
    const fs::path capture = folder / "run.json";
    std::string out;
    std::string err;
    ASSERT_EQ(RunGame(folder,
                      "--headless --levels 1 --data-dir \"" + (folder / "data").string() +
                          "\" --capture \"" + capture.string() + "\"",
                      out, err),
              0)
        << err;
    nlohmann::json document = ReadJson(capture);
    auto& checkpoints = document["frames"]["checkpoints"];
    // Makes sure that index 299 exists before it is changed.
    ASSERT_GT(checkpoints.size(), 300U);
    // The new value keeps the form of a hash, 16 hex digits, so the file still reads as a capture
    // and the difference shows up only when frame 300 is compared.
    checkpoints[299] = "0123456789abcdef";
    WriteText(capture, document.dump());

    // Frame 300 is the 300th checkpoint; the kept folder is the one --data-dir names.
    const fs::path kept = folder / "replayed";
    // A replay that diverges has an exit code of its own. The folder named here does not exist
    // yet, so it passes the rule that a replay's folder must hold no files.
    EXPECT_EQ(RunGame(folder,
                      "--replay \"" + capture.string() + "\" --data-dir \"" + kept.string() + "\"",
                      out, err),
              app::kReplayDivergedExitCode)
        << out << err;
    EXPECT_NE(out.find("replay: went another way than the capture at frame 300 ("),
              std::string::npos)
        << out;
    EXPECT_TRUE(fs::exists(kept / "prefs.sqlite3"));
}

TEST(CaptureReplayTest, AFileThatIsNotACaptureOfThisVersionIsRefusedWithWhatIsWrong) {
    test::TempFolder folder;
    std::string out;
    std::string err;
    const fs::path good = folder / "good.json";
    // Five frames are enough, since the test needs a valid capture and not a long one.
    ASSERT_EQ(RunGame(folder,
                      "--headless --frames 5 --data-dir \"" + (folder / "data").string() +
                          "\" --capture \"" + good.string() + "\"",
                      out, err),
              0)
        << err;
    const nlohmann::json document = ReadJson(good);
    // Each copy of the good capture gets one thing wrong, so the message can be tied to that
    // change.
    nlohmann::json otherVersion = document;
    otherVersion["webgrabCapture"] = 2;
    nlohmann::json noKind = document;
    noKind.erase("kind");
    nlohmann::json badFault = document;
    // The three brace levels build an array that holds one object with three pairs; with two
    // levels it would be the object itself.
    badFault["options"]["faults"] = {{{"fault", "banner:melt"}, {"seconds", 0}, {"chance", 0}}};

    struct Case {
        const char* file;
        std::string text;
        const char* says;
    };
    // The last column is a piece of text the log must contain. An empty text means that the file
    // is not written at all, which is the "missing.json" case.
    const Case cases[] = {
        {"missing.json", "", "does not exist"},
        {"text.json", "frames: 12", "is not JSON"},
        {"other.json", R"({"frames": []})", "is not a capture"},
        {"version.json", otherVersion.dump(), "is a capture of version 2"},
        {"kind.json", noKind.dump(), "does not read as a capture"},
        {"fault.json", badFault.dump(), "banner:melt"},
    };
    for (const Case& c : cases) {
        const fs::path file = folder / c.file;
        if (!c.text.empty()) {
            WriteText(file, c.text);
        }
        // The six cases share one exit code, so the message is what tells them apart.
        EXPECT_EQ(RunGame(folder, "--replay \"" + file.string() + "\"", out, err),
                  app::kCaptureUnreadableExitCode)
            << c.file << ": " << out << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.file << ": " << err;
        // No summary line means that the refusal came before play.
        EXPECT_EQ(out.find("summary:"), std::string::npos) << c.file << ": it played";
    }
}

TEST(CaptureReplayTest, AReplayTakesNoRunOptionsAndNoFolderThatHoldsFiles) {
    test::TempFolder folder;
    std::string out;
    std::string err;
    const fs::path capture = folder / "run.json";
    ASSERT_EQ(RunGame(folder,
                      "--headless --frames 5 --data-dir \"" + (folder / "data").string() +
                          "\" --capture \"" + capture.string() + "\"",
                      out, err),
              0)
        << err;
    // The capture itself is good here, so the exit code is the one for wrong usage and not the one
    // for an unreadable capture.
    EXPECT_EQ(RunGame(folder, "--replay \"" + capture.string() + "\" --seed 3", out, err),
              app::kUsageExitCode);
    EXPECT_NE(err.find("--seed would change them"), std::string::npos) << err;
    // This is the folder the captured run has just played in, so it already holds that run's
    // files.
    EXPECT_EQ(RunGame(folder,
                      "--replay \"" + capture.string() + "\" --data-dir \"" +
                          (folder / "data").string() + "\"",
                      out, err),
              app::kUsageExitCode);
    EXPECT_NE(err.find("holds files already"), std::string::npos) << err;
}

}  // namespace
