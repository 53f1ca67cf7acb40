#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <system_error>

namespace app {

std::optional<int> ParseOptions(int argc, char** argv, Options& out) {
    CLI::App cli{"webgrab: catch characters with a web and fling them away"};
    cli.add_flag("--headless", out.headless, "Run without a window, on the virtual clock");
    cli.add_option("--frames", out.frames, "Frames to run, then exit")
        ->check(CLI::Range(static_cast<std::int64_t>(0), static_cast<std::int64_t>(1) << 40));
    cli.add_option("--levels", out.levels, "Levels the bot completes, then exit")
        ->check(CLI::Range(0, 1000000));
    cli.add_option("--seed", out.seed, "Seed of the engine's random numbers and the bot");
    cli.add_option("--data-dir", out.dataDir, "Folder for saved progress and simulated SDK files");
    cli.add_option("--assets", out.assetsDir, "Folder of the packaged assets")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--screenshot", out.screenshot, "Write a PNG of the last frame to FILE");
    cli.add_flag("--bot", out.bot, "Let the bot play");
    cli.add_flag("--stats", out.stats, "Show the stats overlay from the start (F1 toggles it)");
    cli.add_option("--level", out.level, "Start at this level (1 is the first)")
        ->check(CLI::Range(1, 1000000));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    return std::nullopt;
}

std::filesystem::path FindAssetsDir(const Options& options, const char* argv0) {
    namespace fs = std::filesystem;
    auto holdsAssets = [](const fs::path& dir) {
        std::error_code ec;
        return !dir.empty() && fs::is_directory(dir / "Scenes", ec);
    };
    if (!options.assetsDir.empty()) {
        return options.assetsDir;
    }
    if (const char* env = std::getenv("WEBGRAB_ASSETS"); env && holdsAssets(env)) {
        return env;
    }
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec && argv0) {
        exe = fs::absolute(argv0, ec);
    }
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (holdsAssets(dir / "assets")) {
            return dir / "assets";
        }
        if (dir == dir.root_path()) {
            break;
        }
    }
#ifdef WEBGRAB_SOURCE_DIR
    if (holdsAssets(fs::path(WEBGRAB_SOURCE_DIR) / "assets")) {
        return fs::path(WEBGRAB_SOURCE_DIR) / "assets";
    }
#endif
    return {};
}

}  // namespace app
