#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

using test::SplitRun;

const auto Text = test::JoinedLines;

/// Runs the built program with `environment` before it (an `env` argument list) and
/// `arguments` after it, in `folder`, its data folder; stdout and stderr apart.
SplitRun RunProgram(const std::string& environment, const std::string& arguments,
                    const fs::path& folder) {
    // NOTE: a window run unloads Mesa's driver before LeakSanitizer looks; leak checks are for
    // the test binary, not for the program it starts.
    return test::RunSplit("cd \"" + folder.string() + "\" && env " + environment +
                              " ASAN_OPTIONS=detect_leaks=0 " + test::GameProgram() + " " +
                              arguments + " --data-dir \"" + folder.string() + "\"",
                          folder);
}

int CountContaining(const std::vector<std::string>& lines, const std::string& fragment) {
    int count = 0;
    for (const std::string& line : lines) {
        count += line.find(fragment) != std::string::npos ? 1 : 0;
    }
    return count;
}

const std::string kAssets = test::SourceAssets();

TEST(CommandLineTest, TheProgramEndsWithCodeTwoAndOneLineForAWrongCommandLine) {
    test::TempFolder empty;
    struct Case {
        std::string arguments;
        std::string message;
    };
    const Case cases[] = {
        {"--headless --frames abc" + kAssets, "webgrab: --frames \"abc\" is not a number"},
        {"--headless --stats" + kAssets, "webgrab: --stats shows the overlay of a window"},
        {"check --stats" + kAssets, "webgrab: webgrab check runs headless"},
        {"check --levels 0" + kAssets, "webgrab: --levels \"0\" is less than 1"},
        {"--headless --assets \"" + empty.Path().string() + "\"",
         "lacks Scenes/Splash.json, Scenes/Gameplay.json, Scenes/MainMenu.json, "
         "Scenes/AdsTest.json of the scene list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        test::TempFolder folder;
        const SplitRun run = RunProgram("", c.arguments, folder.Path());
        EXPECT_EQ(run.exitCode, 2);
        ASSERT_EQ(run.err.size(), 1u) << Text(run.err);
        EXPECT_NE(run.err[0].find(c.message), std::string::npos) << run.err[0];
        EXPECT_TRUE(run.out.empty()) << Text(run.out);
        // Nothing ran: no data of a run was written.
        EXPECT_FALSE(fs::exists(folder / "prefs.sqlite3"));
    }
}

TEST(CommandLineTest, ADisplayThatCannotBeOpenedIsSaidOnceAndTheGameRunsHeadless) {
    test::TempFolder folder;
    const SplitRun run = RunProgram("-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:987",
                                    "--frames 5 --stats" + kAssets, folder.Path());
    ASSERT_EQ(run.exitCode, 0) << Text(run.err);
    EXPECT_EQ(CountContaining(run.err, "DISPLAY=:987 cannot be opened"), 1) << Text(run.err);
    EXPECT_EQ(CountContaining(run.err, "running headless (--stats is left out)"), 1)
        << Text(run.err);
    EXPECT_EQ(CountContaining(run.err, "Window:"), 0) << "a window opened: " << Text(run.err);
    // The headless summary, on the virtual clock: five frames are 5/60 s of game time; then
    // the ad figures, a line per format and one of the gaps between full-screen ads, and the
    // count of the ad layer's broken invariants.
    ASSERT_EQ(run.out.size(), 8u) << Text(run.out);
    for (std::size_t i = 1; i + 1 < run.out.size(); ++i) {
        EXPECT_EQ(run.out[i].rfind("ads: ", 0), 0u) << run.out[i];
    }
    EXPECT_EQ(run.out.back(), "invariants: 0 violations");
    EXPECT_EQ(run.out[0].rfind("summary: frames 5, game time 0.08 s", 0), 0u) << run.out[0];
}

TEST(CommandLineTest, TheCheckCommandRunsHeadlessAndPassesASoundRun) {
    test::TempFolder folder;
    const SplitRun run = RunProgram("", "check --levels 3" + kAssets, folder.Path());
    ASSERT_EQ(run.exitCode, 0) << Text(run.err);
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(CountContaining(run.out, "summary: levels 3, "), 1) << Text(run.out);
    EXPECT_EQ(run.out.back(), "invariants: 0 violations") << Text(run.out);
    EXPECT_EQ(CountContaining(run.err, "invariant "), 0) << Text(run.err);
}

TEST(CommandLineTest, TheCheckCommandFailsARunWhoseNetworkDeliversOffTheMainThread) {
    test::TempFolder folder;
    const SplitRun run =
        RunProgram("", "check --levels 1 --fault interstitial:off-main@1" + kAssets, folder.Path());
    EXPECT_EQ(run.exitCode, 6) << Text(run.err);
    const std::string broken = "invariant MainThreadDelivery broken at frame ";
    EXPECT_EQ(CountContaining(run.out, broken), 1) << Text(run.out);
    EXPECT_EQ(CountContaining(run.out, "Interstitial: Loaded was delivered on a worker thread"), 1)
        << Text(run.out);
    ASSERT_FALSE(run.out.empty());
}

TEST(CommandLineTest, TheCheckCommandsHelpNamesItsExitCode) {
    test::TempFolder folder;
    const SplitRun run = RunProgram("", "check --help", folder.Path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(CountContaining(run.out, "Usage: webgrab check [OPTIONS]"), 1) << Text(run.out);
    EXPECT_EQ(CountContaining(run.out, "ends with exit code 6"), 1) << Text(run.out);
    // The run's options are the check's: --levels is listed among them once.
    EXPECT_EQ(CountContaining(run.out, "  --levels "), 1) << Text(run.out);
}

TEST(CommandLineTest, WithoutASoundDeviceOnlyTheOneLineOfOursShows) {
    test::TempFolder folder;
    // A device that does not exist makes the sound library fail, and say so in its own way.
    const SplitRun run =
        RunProgram("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa AUDIODEV=webgrab-no-such-device",
                   "--frames 2" + kAssets, folder.Path());
    ASSERT_EQ(run.exitCode, 0) << Text(run.err);
    if (CountContaining(run.err, "Window:") == 0) {
        GTEST_SKIP() << "no window through SDL's offscreen (EGL) driver: " << Text(run.err);
    }
    EXPECT_EQ(CountContaining(run.err, "sound"), 1) << Text(run.err);
    EXPECT_EQ(CountContaining(run.err, "playing through SDL's dummy audio driver"), 1)
        << Text(run.err);
    for (const std::string& line : run.err) {
        // Every line on stderr is one of the log's: "[I] ...", "[W] ...", "[E] ...".
        EXPECT_TRUE(line.size() > 4 && line[0] == '[' && line[2] == ']') << line;
    }
}

}  // namespace
