#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// The command line of webgrab.
struct Options {
    /// Run without a window on the virtual clock.
    bool headless = false;
    /// Frames to run headless (0: until the bot's levels are done or forever in a window).
    std::int64_t frames = 0;
    /// Levels the headless bot plays before it stops (0: no bot).
    int levels = 0;
    std::uint64_t seed = 1;
    /// Folder of the persisted preferences and the simulated SDKs' files; empty: the user's.
    std::filesystem::path dataDir;
    /// Folder of the packaged assets; empty: found next to the program or in the source tree.
    std::filesystem::path assetsDir;
    /// Write a PNG of the last frame here (the desktop frontend).
    std::filesystem::path screenshot;
    /// Let the bot play in a window or a screenshot run.
    bool bot = false;
    /// Show the stats overlay from the start (F1 toggles it).
    bool stats = false;
    /// Start at this level (1 is the first; 0 keeps the saved progress): the saved level
    /// counters are set before the game starts.
    int level = 0;
};

/// Parses the command line. Returns the exit code to end with when the program should stop at
/// once (help was printed, or an argument was wrong, with a message on stderr).
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

/// The assets folder: the option, $WEBGRAB_ASSETS, an "assets" folder next to the program or up
/// to two folders above it, then the source tree's. Empty when none holds the boot scene.
std::filesystem::path FindAssetsDir(const Options& options, const char* argv0);

}  // namespace app
