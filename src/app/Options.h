#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ExitCodes.h"
#include "backends/sim/Faults.h"
#include "engine/LogType.h"

namespace app {

/// A stay in the background of a headless run: the app is paused at `at` seconds of game time
/// and comes back `duration` seconds later.
struct BackgroundStay {
    double at = 0.0;
    double duration = 5.0;
};

/// A spell without network in a headless run: the device loses its network at `at` seconds of
/// game time and gets it back `duration` seconds later (none: not in this run).
struct OfflineSpell {
    double at = 0.0;
    std::optional<double> duration;
};

/// The command line of webgrab.
struct Options {
    /// Run without a window on the virtual clock.
    bool headless = false;
    /// `webgrab check [run options]`: a headless run that ends with kInvariantsBrokenExitCode
    /// when the ad layer broke one of its invariants (app::AdInvariants), naming each break.
    bool check = false;
    /// Frames to run (0 runs none). None: headless, until the bot's levels are done or 600
    /// frames without the bot; a screenshot, 60; a window, until it is closed.
    std::optional<std::int64_t> frames;
    /// Levels the bot plays before it stops (0: not given; headless, no bot).
    int levels = 0;
    std::uint64_t seed = 1;
    /// Folder of the persisted preferences, the simulated SDKs' files and F12's screenshots;
    /// empty: the user's.
    std::filesystem::path dataDir;
    /// Folder of the packaged assets; empty: found from the program's location (FindAssetsDir).
    std::filesystem::path assetsDir;
    /// Write a PNG of the last frame here (the desktop frontend).
    std::filesystem::path screenshot;
    /// --report FILE: write the run's ad summary here as JSON at its end (docs/ad-report.md);
    /// empty: none.
    std::filesystem::path report;
    /// Let the bot play in a window or a screenshot run.
    bool bot = false;
    /// Show the stats overlay from the start (F1 toggles it).
    bool stats = false;
    /// Start at this level (1 is the first; 0 keeps the saved progress): the saved level
    /// counters are set before the game starts.
    int level = 0;
    /// --background-at SECONDS[:DURATION], each given: when a headless run goes to the
    /// background and for how long.
    std::vector<BackgroundStay> backgrounds;
    /// The scene of the scene list the run goes to right after the splash's first frame
    /// (--scene ads-test: "AdsTest"); empty: the splash, then the menu.
    std::string scene;
    /// --device PROFILE: a shipped device profile's name or the path of a .json profile; empty:
    /// the machine's own figures.
    std::string device;
    /// --remote NAME: the remote-configuration variant; empty: the data folder's file.
    std::string remote;
    /// --offline-at SECONDS[:DURATION], each given: when a headless run's device loses its
    /// network and for how long.
    std::vector<OfflineSpell> offlines;
    /// --log-level, -q, -v: the lightest log lines the terminal shows. Every line still reaches
    /// the log's subscribers (the ad test panel among them); the record file keeps its own.
    engine::LogType logLevel = engine::LogType::Info;
    /// --fault TARGET:KIND[=VALUE][@WHEN], each given: the faults the simulated SDKs inject
    /// (docs/faults.md), on top of those of the mediation settings file.
    std::vector<platform::sim::Fault> faults;
    /// --remote-set KEY=VALUE, each given, in order (a later one for a key wins): values every
    /// successful remote-configuration fetch answers over the file's.
    std::vector<std::pair<std::string, std::string>> remoteOverrides;
    /// --capture FILE: at the run's end, write there everything the run depended on, to replay
    /// it (RunCapture, docs/replay.md); empty: none.
    std::filesystem::path capture;
    /// --replay FILE: replay that capture headless instead of a run of these options
    /// (RunReplay); empty: none.
    std::filesystem::path replay;
};

/// Parses the command line; a first argument "check" is the check command, whose options are
/// the run's. Returns the exit code to end with when the program should stop at
/// once: 0 when help was printed on `output`, kUsageExitCode when an argument is wrong, with a
/// message on `errors` that names the option and what it takes, or an option does nothing in
/// the mode the command line chooses (headless, a screenshot, a window).
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& out,
                                std::ostream& output, std::ostream& errors);
/// The same on stdout and stderr.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& out);

/// What of a window's command line a headless run leaves out ("--stats is left out"), for the
/// line that says a window could not be opened; empty when it keeps everything.
std::string LeftOutWhenHeadless(const Options& options);

/// The assets folder: the option, $WEBGRAB_ASSETS, else the first "assets" folder that
/// FindShipped finds (the installed share/webgrab folder, next to the program or above it, the
/// source tree's). Empty, with `error` set (what is wrong and
/// how to fix it), when the folder named by the option or the variable lacks a scene of the
/// scene list, when the folder found lacks a level template its gameplay scene lists
/// (MissingLevelFiles), or when no folder is found.
std::filesystem::path FindAssetsDir(const Options& options, const char* argv0, std::string& error);

}  // namespace app
