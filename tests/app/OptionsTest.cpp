/*
 * Follows the command line from words to settings. Parse hands app::ParseOptions a made-up
 * argument list and collects the exit code, the filled options and the text of both streams, which
 * the tests compare with tables of command lines. An empty exit code lets the run go on, 0 means
 * that --help or --version was answered, and 2 that the line was refused. The help tests cut
 * sections out of the printed text with SectionLines and hold them against the program's own
 * constants. The last test turns to app::FindAssetsDir and uses ScopedEnv, since the process
 * environment is shared by all tests in the program.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/DataDirLock.h"
#include "app/ExitCodes.h"
#include "app/Game.h"
#include "app/Options.h"
#include "app/Version.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// What one call of the parser gave. The exit code stays empty when the command line is accepted
// and the game would start.
struct Parsed {
    std::optional<int> exitCode;
    // Filled in place by the parser; an option that was not given keeps its default, such as seed
    // 1 or log level Info.
    app::Options options;
    // Kept apart from the errors, so that a test can require one of the two streams to be empty.
    std::string output;
    std::string errors;
};

/// Parses `arguments` (after the program's name); "{tmp}" in one stands for `folder`.
Parsed Parse(const std::vector<std::string>& arguments, const fs::path& folder) {
    // The first word takes the place of the program's name, as in a real argument list, so the
    // tests give only what follows it.
    std::vector<std::string> words = {"webgrab"};
    for (std::string word : arguments) {
        // Only the first "{tmp}" of a word is replaced; the 5 below is the length of that mark.
        if (const auto at = word.find("{tmp}"); at != std::string::npos) {
            word.replace(at, 5, folder.string());
        }
        words.push_back(word);
    }
    // The pointers lead into the strings of `words`, so that vector has to be complete before this
    // loop and unchanged until the parser returns. Adding a word later could move the strings and
    // leave the pointers dangling.
    std::vector<const char*> argv;
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    Parsed parsed;
    std::ostringstream output;
    std::ostringstream errors;
    // The count alone bounds the list; no null pointer follows the last word.
    parsed.exitCode = app::ParseOptions(static_cast<int>(argv.size()), argv.data(), parsed.options,
                                        output, errors);
    parsed.output = output.str();
    parsed.errors = errors.str();
    return parsed;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        // The space goes before each word, so "webgrab" + Joined({"--bot", "-q"}) reads "webgrab
        // --bot -q", and an empty list adds nothing.
        text += " " + word;
    }
    return text;
}

TEST(OptionsTest, AWrongValueOrAnOptionWithoutEffectEndsWithCodeTwoAndSaysWhatItTakes) {
    struct Case {
        std::vector<std::string> arguments;
        /// What the one line on stderr says.
        std::string message;
    };
    // A message may be any part of the error text; one that begins with "webgrab: " fixes its
    // start as well. The numbers sit at the edges: 18446744073709551615 is the largest 64-bit
    // seed, so the value ending in 616 is the first one too large, and 1000001 is one above the
    // most levels allowed.
    const Case cases[] = {
        {{"--headless", "--frames", "abc"},
         "webgrab: --frames \"abc\" is not a number: it takes a number of frames, 0 or more"},
        {{"--headless", "--frames", "12x"}, "--frames \"12x\" is not a number"},
        {{"--headless", "--frames", "+5"}, "--frames \"+5\" is not a number"},
        {{"--headless", "--frames", ""}, "--frames \"\" is not a number"},
        {{"--headless", "--frames", "-1"}, "--frames \"-1\" is negative"},
        {{"--headless", "--frames", "99999999999999999999999"},
         "--frames \"99999999999999999999999\" is more than"},
        {{"--headless", "--seed", "-5"},
         "webgrab: --seed \"-5\" is negative: it takes a whole number from 0 to "
         "18446744073709551615"},
        {{"--headless", "--seed=-5"}, "--seed \"-5\" is negative"},
        {{"--headless", "--seed", "18446744073709551616"},
         "--seed \"18446744073709551616\" is more than 18446744073709551615"},
        {{"--headless", "--levels", "0"}, "--levels \"0\" is less than 1"},
        {{"--headless", "--levels", "1000001"}, "--levels \"1000001\" is more than 1000000"},
        {{"--headless", "--level", "0"}, "--level \"0\" is less than 1"},
        {{"--headless", "--level", "two"}, "--level \"two\" is not a number"},
        // Options that would do nothing in the mode the command line chooses.
        {{"--headless", "--stats"},
         "--stats shows the overlay of a window and does nothing with --headless"},
        {{"--headless", "--bot", "--levels", "2"}, "--bot does nothing with --headless"},
        {{"--headless", "--screenshot", "{tmp}/shot.png"},
         "--screenshot draws in a window and does nothing with --headless"},
        {{"--levels", "3"}, "--levels bounds the bot, which plays in a window only with --bot"},
        {{"--screenshot", "{tmp}/shot.png", "--levels", "3"}, "--levels bounds the bot"},
        {{"--screenshot", "{tmp}/shot.png", "--frames", "0"}, "--frames 0 draws none"},
        // Files and folders.
        {{"--screenshot", "{tmp}/missing/shot.png"}, "the folder \""},
        {{"--screenshot", "{tmp}"}, "is a folder: it takes the PNG file to write"},
        {{"--headless", "--data-dir", ""}, "--data-dir is empty: it takes a folder"},
        {{"--headless", "--assets", ""}, "--assets is empty: it takes a folder"},
        {{"--headless", "--report", ""}, "--report is empty: it takes a file name"},
        {{"--headless", "--report", "{tmp}"}, "--report \""},
        {{"--headless", "--report", "{tmp}/missing/report.json"}, "does not exist; make it first"},
        {{"--headless", "--capture", "{tmp}/missing/run.json"}, "does not exist; make it first"},
        {{"--replay", ""}, "--replay is empty: it takes a capture file"},
        // A replay plays with the options of its capture.
        {{"--replay", "{tmp}/run.json", "--headless"}, "--headless would change them: drop it"},
        {{"--replay", "{tmp}/run.json", "--fault", "banner:no-fill"}, "--fault would change them"},
        {{"--replay", "{tmp}/run.json", "--capture", "{tmp}/again.json"},
         "--capture would change them"},
        {{"check", "--replay", "{tmp}/run.json"}, "webgrab check replays nothing"},
        // What the option parser itself finds.
        {{"--headless", "--background-at", "x"},
         "--background-at \"x\" is not SECONDS[:DURATION]: it takes"},
        {{"--headless", "--background-at", "-3"}, "--background-at \"-3\" is not"},
        {{"--headless", "--background-at", "3:0"}, "--background-at \"3:0\" is not"},
        {{"--headless", "--background-at", "3:"}, "--background-at \"3:\" is not"},
        {{"--headless", "--background-at", ":4"}, "--background-at \":4\" is not"},
        {{"--headless", "--background-at", "3:4:5"}, "--background-at \"3:4:5\" is not"},
        {{"--headless", "--background-at", "inf"}, "--background-at \"inf\" is not"},
        {{"--headless", "--background-at", "1e3"}, "--background-at \"1e3\" is not"},
        {{"--headless", "--background-at", "86401"}, "--background-at \"86401\" is not"},
        {{"--headless", "--background-at", "1", "--background-at", "2..5"},
         "--background-at \"2..5\" is not"},
        {{"--background-at", "3"}, "--background-at sends a headless run to the background"},
        {{"--headless", "--offline-at", "x"},
         "--offline-at \"x\" is not SECONDS[:DURATION]: it takes"},
        {{"--headless", "--offline-at", "3:0"}, "--offline-at \"3:0\" is not"},
        {{"--headless", "--offline-at", "-1"}, "--offline-at \"-1\" is not"},
        {{"--headless", "--offline-at", "3:inf"}, "--offline-at \"3:inf\" is not"},
        {{"--headless", "--offline-at", "3:"}, "--offline-at \"3:\" is not"},
        {{"--offline-at", "3"}, "--offline-at takes the network of a headless run's device away"},
        // Sandbox names come from outside: nothing that could leave the variants' folder.
        {{"--headless", "--remote", "../../etc/passwd"},
         "--remote \"../../etc/passwd\" is not a variant name"},
        {{"--headless", "--remote", "gap2.json"}, "--remote \"gap2.json\" is not a variant name"},
        {{"--headless", "--remote", ""}, "--remote \"\" is not a variant name"},
        // Quoted as an excerpt: a line break in it cannot start a forged line.
        {{"--headless", "--remote", "a\nwebgrab: forged"},
         "--remote \"a\\u000Awebgrab: forged\" is not a variant name"},
        {{"--headless", "--device", ""}, "--device is empty"},
        // Faults: the whole text, then which part is wrong.
        {{"--headless", "--fault", "interstitial:nofill"},
         "webgrab: --fault \"interstitial:nofill\": \"nofill\" is not a fault of interstitial: "
         "it takes no-fill, late[=SECONDS], no-answer"},
        {{"--headless", "--fault", "video:no-fill"}, "\"video\" is not a target"},
        {{"--headless", "--fault", "rewarded:late=soon"}, "late=\"soon\" is not a number"},
        {{"--headless", "--fault", "rewarded:no-fill@0"}, "@0 is not N, N+ or P%"},
        {{"--headless", "--fault", "interstitial:no-fill", "--fault", "remote:late=3"},
         "late is a fault of banner, mrec, interstitial, rewarded, app-open, not of remote"},
        {{"--headless", "--fault"}, "--fault"},
        // Remote overrides: a key and a value, the key printable.
        {{"--headless", "--remote-set", "interstitialLevelGap"},
         "--remote-set \"interstitialLevelGap\" is not KEY=VALUE"},
        {{"--headless", "--remote-set", "=3"}, "--remote-set \"=3\" is not KEY=VALUE"},
        {{"--headless", "--remote-set", "a\nwebgrab: forged=1"},
         "--remote-set \"a\\u000Awebgrab: forged=1\" is not KEY=VALUE"},
        {{"--headless", "--frame", "3"}, "--frame"},
        {{"--headless", "--frames"}, "--frames"},
        // The terminal's log level: a name, or steps from the default, not both.
        {{"--headless", "--log-level", "warning"},
         "webgrab: --log-level \"warning\" is not a level: it takes error, warn, info or debug"},
        {{"--headless", "--log-level", ""}, "--log-level \"\" is not a level"},
        {{"--headless", "--log-level", "DEBUG"}, "--log-level \"DEBUG\" is not a level"},
        {{"--headless", "--log-level", "info", "-v"},
         "--log-level sets the level that -v steps to: give one of them"},
        {{"--headless", "-q", "--log-level=error"},
         "--log-level sets the level that -q steps to: give one of them"},
        {{"--headless", "-q", "-v"}, "-q and -v pull the log level opposite ways"},
    };
    // One folder serves all cases: "{tmp}" has to exist, to be refused where a file is wanted, and
    // "{tmp}/missing" must not, so nothing may be created in it.
    test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE("webgrab" + Joined(c.arguments));
        const Parsed parsed = Parse(c.arguments, folder.Path());
        // Comparing with an optional makes a wrongly accepted line, whose code is empty, a plain
        // mismatch; there is no value to read in that case.
        EXPECT_EQ(parsed.exitCode, std::optional<int>(2));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the program's name.
        EXPECT_EQ(parsed.errors.rfind("webgrab: ", 0), 0u) << parsed.errors;
        EXPECT_NE(parsed.errors.find(c.message), std::string::npos) << parsed.errors;
        // A refusal speaks on the error stream alone, which leaves the output clean for whoever
        // reads it.
        EXPECT_TRUE(parsed.output.empty()) << parsed.output;
    }
}

TEST(OptionsTest, AcceptedCommandLinesSetTheOptionsAndPrintNothing) {
    struct Case {
        std::vector<std::string> arguments;
        // Empty without --frames, which is not the same as a given 0.
        std::optional<std::int64_t> frames;
        // 0 stands for no --levels; the two cannot be confused, because a typed 0 is refused.
        int levels;
        // Without --seed the value is 1.
        std::uint64_t seed;
    };
    // The largest seed that is taken; one more is refused in the test above.
    constexpr std::uint64_t kMaxSeed = std::numeric_limits<std::uint64_t>::max();
    // 1099511627776 is 2 to the power of 40, more than 32 bits can hold, so the frame count has to
    // be kept in 64. Both ways of writing a value occur, "--frames 0" and "--frames=N", and
    // leading zeros do no harm: 007 is 7.
    const Case cases[] = {
        {{}, std::nullopt, 0, 1},
        {{"--headless"}, std::nullopt, 0, 1},
        // Zero frames are zero frames, not "no limit".
        {{"--headless", "--frames", "0"}, 0, 0, 1},
        {{"--headless", "--frames=1099511627776", "--levels", "4"}, int64_t{1} << 40, 4, 1},
        {{"--headless", "--seed", "0"}, std::nullopt, 0, 0},
        {{"--headless", "--seed", "18446744073709551615"}, std::nullopt, 0, kMaxSeed},
        {{"--headless", "--seed", "007"}, std::nullopt, 0, 7},
        {{"--bot", "--levels", "2", "--stats"}, std::nullopt, 2, 1},
        {{"--screenshot", "{tmp}/shot.png", "--frames", "1", "--bot", "--stats"}, 1, 0, 1},
        {{"--frames", "0", "--level", "5"}, 0, 0, 1},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE("webgrab" + Joined(c.arguments));
        const Parsed parsed = Parse(c.arguments, folder.Path());
        EXPECT_EQ(parsed.exitCode, std::nullopt) << parsed.errors;
        EXPECT_TRUE(parsed.errors.empty()) << parsed.errors;
        EXPECT_TRUE(parsed.output.empty()) << parsed.output;
        EXPECT_EQ(parsed.options.frames, c.frames);
        EXPECT_EQ(parsed.options.levels, c.levels);
        EXPECT_EQ(parsed.options.seed, c.seed);
    }
}

TEST(OptionsTest, TheLogLevelIsNamedOrSteppedFromInfo) {
    struct Case {
        std::vector<std::string> arguments;
        engine::LogType level;
    };
    // From Info one -q steps to Warning and a second to Error, where a third changes nothing; one
    // -v steps to Debug, where a second changes nothing. Short options may be run together, so -qq
    // is the same as -q -q.
    const Case cases[] = {
        {{"--headless"}, engine::LogType::Info},
        {{"--headless", "--log-level", "error"}, engine::LogType::Error},
        {{"--headless", "--log-level", "warn"}, engine::LogType::Warning},
        {{"--headless", "--log-level", "info"}, engine::LogType::Info},
        {{"--headless", "--log-level=debug"}, engine::LogType::Debug},
        {{"--headless", "-q"}, engine::LogType::Warning},
        {{"--headless", "--quiet"}, engine::LogType::Warning},
        {{"--headless", "-qq"}, engine::LogType::Error},
        {{"--headless", "-q", "-q", "-q"}, engine::LogType::Error},
        {{"--headless", "-v"}, engine::LogType::Debug},
        {{"--headless", "--verbose", "-v"}, engine::LogType::Debug},
        // The level is the terminal's, in a window as headless.
        {{"--bot", "-q"}, engine::LogType::Warning},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE("webgrab" + Joined(c.arguments));
        const Parsed parsed = Parse(c.arguments, folder.Path());
        EXPECT_EQ(parsed.exitCode, std::nullopt) << parsed.errors;
        EXPECT_TRUE(parsed.errors.empty()) << parsed.errors;
        EXPECT_EQ(parsed.options.logLevel, c.level) << engine::ToString(parsed.options.logLevel);
    }
}

TEST(OptionsTest, EveryBackgroundAtIsOneStayInTheOrderGiven) {
    struct Case {
        std::vector<std::string> arguments;
        // Start and duration in seconds, in the order of the command line.
        std::vector<std::pair<double, double>> stays;
    };
    // A stay without a duration lasts 5 seconds, so "30" becomes 30 and 5, while "12.5:8" gives
    // both. A start of 0 is accepted, although a duration of 0 is refused in the test of wrong
    // values.
    const Case cases[] = {
        {{"--headless"}, {}},
        {{"--headless", "--background-at", "30"}, {{30.0, 5.0}}},
        {{"--headless", "--background-at", "12.5:8"}, {{12.5, 8.0}}},
        {{"--headless", "--background-at=0:0.25", "--background-at", "40", "--levels", "2"},
         {{0.0, 0.25}, {40.0, 5.0}}},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE("webgrab" + Joined(c.arguments));
        const Parsed parsed = Parse(c.arguments, folder.Path());
        EXPECT_EQ(parsed.exitCode, std::nullopt) << parsed.errors;
        // Copied into pairs so that one comparison covers count, order and both numbers.
        std::vector<std::pair<double, double>> stays;
        for (const app::BackgroundStay& stay : parsed.options.backgrounds) {
            stays.emplace_back(stay.at, stay.duration);
        }
        // Exact comparison is sound here because numbers such as 12.5 and 0.25 have an exact
        // binary form.
        EXPECT_EQ(stays, c.stays);
    }
}

TEST(OptionsTest, OfflineAtDeviceAndRemoteAreKeptAsGiven) {
    test::TempFolder folder;
    // The option is given twice, once with its value as a word of its own and once behind an
    // equals sign; both have to be kept.
    const Parsed parsed = Parse({"--headless", "--offline-at", "20", "--offline-at=3.5:2",
                                 "--device", "android8-2gb", "--remote", "no-banner"},
                                folder.Path());
    ASSERT_EQ(parsed.exitCode, std::nullopt) << parsed.errors;
    // The two entries are read by index below, so a wrong count has to stop the test first.
    ASSERT_EQ(parsed.options.offlines.size(), 2u);
    EXPECT_EQ(parsed.options.offlines[0].at, 20.0);
    // Unlike a background stay, which gets 5 seconds, a missing duration stays empty here: the
    // network is then off for the rest of the run.
    EXPECT_EQ(parsed.options.offlines[0].duration, std::nullopt);
    EXPECT_EQ(parsed.options.offlines[1].at, 3.5);
    EXPECT_EQ(parsed.options.offlines[1].duration, std::optional<double>(2.0));
    EXPECT_EQ(parsed.options.device, "android8-2gb");
    EXPECT_EQ(parsed.options.remote, "no-banner");
    // A profile may be any .json file; whether it exists is checked when the run starts.
    const Parsed path = Parse({"--device", "{tmp}/my phone.json"}, folder.Path());
    EXPECT_EQ(path.exitCode, std::nullopt) << path.errors;
    // A path is kept whole, with its folder, its space and its ending.
    EXPECT_EQ(path.options.device, (folder.Path() / "my phone.json").string());
}

TEST(OptionsTest, FaultsAreReadAndKeptInTheOrderGiven) {
    test::TempFolder folder;
    // Without the option the list is empty, so a normal run has no faults.
    EXPECT_TRUE(Parse({"--headless"}, folder.Path()).options.faults.empty());
    const Parsed faults = Parse(
        {"--headless", "--fault", "rewarded:late=5@50%", "--fault=remote:pending"}, folder.Path());
    // Describe is meaningful only for a list that was read, so a refusal stops the test here and
    // shows its message.
    ASSERT_EQ(faults.exitCode, std::nullopt) << faults.errors;
    // Turning the list back into text checks order, target, kind, value and condition in one
    // comparison, and shows that what was read can be written again in the same grammar.
    EXPECT_EQ(platform::sim::Describe(faults.options.faults),
              "rewarded:late=5@50%, remote:pending");
}

TEST(OptionsTest, RemoteOverridesAreKeptInTheOrderGivenWithTheirTextAsItIs) {
    test::TempFolder folder;
    const Parsed parsed = Parse({"--headless", "--remote-set", "interstitialLevelGap=3",
                                 "--remote-set=doc={\"a\":1}", "--remote-set", "empty="},
                                folder.Path());
    ASSERT_EQ(parsed.exitCode, std::nullopt) << parsed.errors;
    // The value is plain text: the braces and quotes of `doc` come through unread, and "empty="
    // gives an empty value. Only a missing equals sign or an unusable key is refused, as the table
    // of wrong values shows.
    EXPECT_EQ(parsed.options.remoteOverrides,
              (std::vector<std::pair<std::string, std::string>>{
                  {"interstitialLevelGap", "3"}, {"doc", "{\"a\":1}"}, {"empty", ""}}));
}

TEST(OptionsTest, HelpGoesToTheOutputWithCodeZero) {
    test::TempFolder folder;
    const Parsed parsed = Parse({"--help"}, folder.Path());
    EXPECT_EQ(parsed.exitCode, std::optional<int>(0));
    // Help that was asked for is an answer, not an error, so the error stream stays empty.
    EXPECT_TRUE(parsed.errors.empty()) << parsed.errors;
    for (const char* option : {"--headless", "--frames", "--levels", "--seed", "--data-dir",
                               "--assets", "--screenshot", "--bot", "--stats", "--level",
                               "--device", "--remote", "--offline-at", "--fault", "--remote-set"}) {
        EXPECT_NE(parsed.output.find(option), std::string::npos) << option;
    }
    // The faults' grammar, every kind named.
    for (const char* fault :
         {"TARGET:KIND[=VALUE][@WHEN]", "no-fill", "late[=SECONDS]", "no-answer", "worker-thread",
          "off-main", "duplicate", "display-failed", "stray[=SECONDS]", "reward-after-close",
          "reward-without-close", "end-card[=SECONDS]", "failure[=invalid|throttled|error]",
          "throttle[=SECONDS]", "pending", "unreadable", "dependency-fails", "N+", "P%"}) {
        EXPECT_NE(parsed.output.find(fault), std::string::npos) << fault;
    }
    // What a second copy on the same data folder does, and its exit code.
    EXPECT_NE(
        parsed.output.find("exits with code " + std::to_string(app::kDataFolderInUseExitCode)),
        std::string::npos)
        << parsed.output;
}

/// The lines of `text` after the line `title` up to the next empty line.
std::vector<std::string> SectionLines(const std::string& text, const std::string& title) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Turns true once the title has been met; a title that never occurs therefore gives an empty
    // list.
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        // Empty lines before the title are passed over. A section at the very end needs no empty
        // line after it, since the end of the text closes it too.
        if (inside && line.empty()) {
            break;
        }
        if (inside) {
            lines.push_back(line);
        }
        // Set only after the line has been dealt with, so the title itself is not among the
        // results. It has to match the whole line, without spaces around it.
        inside = inside || line == title;
    }
    return lines;
}

TEST(OptionsTest, HelpListsEveryExitCodeOnceWithWhatItMeans) {
    test::TempFolder folder;
    const Parsed parsed = Parse({"--help"}, folder.Path());
    ASSERT_EQ(parsed.exitCode, std::optional<int>(app::kSuccessExitCode));
    const std::vector<std::string> rows = SectionLines(parsed.output, "Exit codes:");
    // One row the help has to show. The name serves only to tell which code failed.
    struct Code {
        const char* name;
        int value;
        /// A word of its meaning.
        const char* says;
    };
    // A new exit code needs an entry here as well as a row in the help, or the count below no
    // longer agrees.
    const Code codes[] = {
        {"kSuccessExitCode", app::kSuccessExitCode, "as asked"},
        {"kRunFailedExitCode", app::kRunFailedExitCode, "could not start"},
        {"kUsageExitCode", app::kUsageExitCode, "command line"},
        {"kLevelsNotCompletedExitCode", app::kLevelsNotCompletedExitCode, "--levels"},
        {"kPrefsNotSavedExitCode", app::kPrefsNotSavedExitCode, "prefs not saved"},
        {"kDataFolderInUseExitCode", app::kDataFolderInUseExitCode, "data folder"},
        {"kInvariantsBrokenExitCode", app::kInvariantsBrokenExitCode, "invariant"},
        {"kReplayDivergedExitCode", app::kReplayDivergedExitCode, "another way"},
        {"kCaptureUnreadableExitCode", app::kCaptureUnreadableExitCode, "capture file"},
        {"SIGINT", app::kSignalExitCodeBase + SIGINT, "SIGINT"},
        {"SIGTERM", app::kSignalExitCodeBase + SIGTERM, "SIGTERM"},
    };
    // Together with the check that each code has exactly one row, equal counts leave no row that
    // the table does not know, as long as the values differ. Each row has to be a single line: a
    // meaning wrapped onto a second one would raise the count.
    ASSERT_EQ(rows.size(), std::size(codes)) << parsed.output;
    for (const Code& code : codes) {
        SCOPED_TRACE(code.name);
        // The space behind the number keeps one code from matching another that starts with the
        // same digit, such as 1 and 130.
        const std::string start = "  " + std::to_string(code.value) + " ";
        int found = 0;
        for (const std::string& row : rows) {
            if (row.rfind(start, 0) == 0) {
                ++found;
                EXPECT_NE(row.find(code.says), std::string::npos) << row;
            }
        }
        EXPECT_EQ(found, 1) << parsed.output;
    }
    // SIGINT is 2 and SIGTERM is 15, so the base has to be 128, the shell's own convention for a
    // program ended by a signal.
    EXPECT_EQ(app::kSignalExitCodeBase + SIGINT, 130);
    EXPECT_EQ(app::kSignalExitCodeBase + SIGTERM, 143);
}

TEST(OptionsTest, HelpNamesTheFilesTheVariablesAndAnExample) {
    test::TempFolder folder;
    const Parsed parsed = Parse({"--help"}, folder.Path());
    ASSERT_EQ(parsed.exitCode, std::optional<int>(0));
    // Each fragment may stand anywhere in the text. The list covers the files of the data folder,
    // the sandbox files, the environment variables and the short forms of the log options.
    for (const char* fragment : {"prefs.sqlite3",
                                 "sim-record.jsonl",
                                 "webgrab.lock",
                                 "webgrab-N.png",
                                 "ads-settings.json",
                                 "sim-settings.json",
                                 "mediation-settings.json",
                                 "remote-config.json",
                                 "remote-config/NAME.json",
                                 "sandbox/devices/NAME.json",
                                 "--screenshot FILE",
                                 "WEBGRAB_ASSETS",
                                 "XDG_DATA_HOME",
                                 "HOME",
                                 "DISPLAY",
                                 "WAYLAND_DISPLAY",
                                 "SDL_VIDEODRIVER",
                                 "--log-level",
                                 "-q,--quiet",
                                 "-v,--verbose"}) {
        EXPECT_NE(parsed.output.find(fragment), std::string::npos) << fragment;
    }
    // The title has to be a line of its own, and the example must follow it without an empty line
    // between.
    const std::vector<std::string> example = SectionLines(parsed.output, "Example:");
    // The first line is read next, so an empty section has to end the test here.
    ASSERT_FALSE(example.empty()) << parsed.output;
    EXPECT_EQ(example[0].rfind("  webgrab --headless --levels ", 0), 0u) << example[0];
}

TEST(OptionsTest, VersionGoesToTheOutputWithCodeZeroAndNamesTheCommit) {
    test::TempFolder folder;
    // Whatever else the command line holds: --version answers and the run does not start.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--version"}, {"--headless", "--version", "--levels", "3"}}) {
        SCOPED_TRACE(Joined(words));
        const Parsed parsed = Parse(words, folder.Path());
        // In the second line --version stands between options of a run, and the code must still be
        // 0, not empty.
        EXPECT_EQ(parsed.exitCode, std::optional<int>(0));
        EXPECT_TRUE(parsed.errors.empty()) << parsed.errors;
        // The whole output is compared, so nothing may be printed before or after the version
        // line.
        EXPECT_EQ(parsed.output, app::VersionText() + "\n");
    }
    // The pattern has to cover the whole text. It takes two forms, "webgrab 1.2.3 (commit
    // abc1234)" with 7 to 40 hex digits, or "unknown (not built from a git checkout)" in place of
    // the digits, which is why the pattern can end in two closing brackets.
    EXPECT_TRUE(std::regex_match(
        app::VersionText(),
        std::regex(R"(webgrab [0-9]+\.[0-9]+\.[0-9]+ \(commit )"
                   R"(([0-9a-f]{7,40}|unknown \(not built from a git checkout\))\))")))
        << app::VersionText();
}

/// Sets or unsets an environment variable for the scope, then puts the old value back.
class ScopedEnv {
  public:
    // Only the pointer to the name is kept, so the name has to outlive the object; a string
    // literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old text is copied before the variable is changed, because the pointer from getenv
        // may not survive the call of setenv.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        // Null removes the variable; an empty string would set it to an empty value. The 1 below
        // lets setenv replace a value that is already there.
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Runs on a failed assertion too, so the tests that follow meet the environment as it was.
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, possibly while the other object still
    // needs its own.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    // Empty when the variable was not set at all, which the destructor has to tell from a variable
    // set to empty text.
    std::optional<std::string> old_;
};

TEST(OptionsTest, AnAssetsFolderWithoutTheSceneListOrALevelIsOneErrorNamingWhatIsMissing) {
    test::TempFolder folder;
    const fs::path complete = folder / "complete";
    const fs::path partial = folder / "partial";
    for (const fs::path& dir : {complete, partial}) {
        fs::create_directories(dir / "Scenes");
    }
    // An empty JSON object will do as a scene here: it names no levels, so no level template is
    // looked for.
    for (const char* scene : app::Game::kSceneList) {
        std::ofstream(complete / "Scenes" / (std::string(scene) + ".json")) << "{}";
    }
    // The partial folder lacks only the last scene; a folder of that name is not the file.
    const std::string last = app::Game::kSceneList[std::size(app::Game::kSceneList) - 1];
    for (const char* scene : app::Game::kSceneList) {
        // `last` is a std::string, so this compares the texts and not the pointers.
        if (scene != last) {
            std::ofstream(partial / "Scenes" / (std::string(scene) + ".json")) << "{}";
        }
    }
    fs::create_directories(partial / "Scenes" / (last + ".json"));
    // A whole scene list whose gameplay scene lists two levels, of which one template is there.
    const fs::path levelless = folder / "levelless";
    fs::create_directories(levelless / "Scenes");
    fs::create_directories(levelless / "Levels");
    for (const char* scene : app::Game::kSceneList) {
        std::ofstream(levelless / "Scenes" / (std::string(scene) + ".json")) << "{}";
    }
    // Opening the file again empties it, so this replaces the "{}" that the loop wrote for the
    // gameplay scene and has to come after that loop.
    std::ofstream(levelless / "Scenes" /
                  (std::string(app::Game::kSceneList[app::Game::kGameplaySceneIndex]) + ".json"))
        << R"({"kind": "scene", "objects": [{"name": "Game", "children": [{"name": "Levels",
              "components": [{"type": "LevelManager",
              "fields": {"LevelsPath": "Levels/L", "maxLevels": 2}}]}]}]})";
    // A template's name is the LevelsPath, the level's index and ".json". Two levels therefore
    // need L0.json and L1.json, and with only the first written, L1.json is the one the error has
    // to name.
    std::ofstream(levelless / "Levels" / "L0.json") << "{}";

    struct Case {
        const char* what;
        // An empty path stands for a command line without --assets.
        fs::path option;
        // Null stands for an unset variable. The other pointers belong to the paths made above,
        // which stay unchanged for as long as the table is used.
        const char* variable;
        /// Empty: the folder is taken.
        std::string error;
    };
    const Case cases[] = {
        {"a complete folder by option", complete, nullptr, ""},
        {"a complete folder by variable", {}, complete.c_str(), ""},
        {"the option before the variable", complete, partial.c_str(), ""},
        {"a partial folder by option", partial, nullptr,
         "given with --assets lacks Scenes/" + last + ".json of the scene list"},
        {"a partial folder by variable",
         {},
         partial.c_str(),
         "given with WEBGRAB_ASSETS lacks Scenes/" + last + ".json"},
        {"a missing folder by option", folder / "nowhere", nullptr, "does not exist"},
        {"a folder without a level template by option", levelless, nullptr,
         "the level template \"" + (levelless / "Levels" / "L1.json").string() + "\" is missing"},
        {"a folder without a level template by variable",
         {},
         levelless.c_str(),
         "restore the file from the game's assets, or make the LevelManager's maxLevels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one pass of the loop. In the cases by option it also hides a value that the
        // environment of the test run may hold.
        ScopedEnv variable("WEBGRAB_ASSETS", c.variable);
        app::Options options;
        options.assetsDir = c.option;
        // Starts with text in it, so a success has to clear the error and not merely leave it
        // alone.
        std::string error = "left over";
        const fs::path found = app::FindAssetsDir(options, "webgrab", error);
        if (c.error.empty()) {
            // The variable counts only when no option is given; with both set, as in the third
            // case, the option's folder is expected.
            EXPECT_EQ(found, c.option.empty() ? fs::path(c.variable) : c.option);
            EXPECT_TRUE(error.empty()) << error;
        } else {
            // An empty path is the sign of failure, and the reason is in `error`.
            EXPECT_TRUE(found.empty()) << found;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // Not a list of one line per file: one error.
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

}  // namespace
