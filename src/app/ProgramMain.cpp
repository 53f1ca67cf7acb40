#include "app/ProgramMain.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/DataDir.h"
#include "app/HeadlessRunner.h"
#include "app/RunReplay.h"
#include "app/SandboxFiles.h"
#include "app/StopSignal.h"
#include "app/simulate/SimulateCommand.h"
#include "engine/Log.h"

namespace app {
namespace {

/// An unset variable and an empty one mean the same here.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

int ProgramMain(int argc, char** argv, const WindowRun& runWindowed) {
    if (argc > 1 && std::string(argv[1]) == "simulate") {
        return simulate::RunSimulate(argc - 1, argv + 1, argv[0]);
    }
    Options options;
    if (auto exitCode = ParseOptions(argc, argv, options)) {
        return *exitCode;
    }
    // Only the terminal filters: the log's subscribers and the record file get every line.
    engine::Log::SetConsoleLevel(options.logLevel);
    std::string error;
    const std::filesystem::path assets = FindAssetsDir(options, argv[0], error);
    if (assets.empty()) {
        std::fprintf(stderr, "webgrab: %s\n", error.c_str());
        return kUsageExitCode;
    }
    if (!options.replay.empty()) {
        StopSignal::Install();
        return RunReplay(options, assets);
    }
    // A device profile or a remote variant that cannot be found is a wrong command line. A
    // data folder that cannot be resolved is left for the game to report.
    std::filesystem::path dataDir;
    try {
        dataDir = ResolveDataDir(options.dataDir);
    } catch (const std::exception&) {
    }
    if (!dataDir.empty() && !FindSandboxFiles(options, dataDir, error)) {
        std::fprintf(stderr, "webgrab: %s\n", error.c_str());
        return kUsageExitCode;
    }
    // Ctrl+C and SIGTERM end the run in order: summary, preferences saved, exit 130 or 143.
    StopSignal::Install();
    if (options.headless) {
        return RunHeadless(options, assets);
    }
    const bool haveDisplay = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    const bool driverChosen = IsSet("SDL_VIDEODRIVER");
    if (!options.screenshot.empty()) {
        // A screenshot needs no display: SDL's offscreen driver draws through EGL.
        return runWindowed(options, assets, !haveDisplay && !driverChosen);
    }
    if (haveDisplay || driverChosen) {
        return runWindowed(options, assets, false);
    }
    const std::string leftOut = LeftOutWhenHeadless(options);
    engine::Log::Info("No display found: running headless" +
                      (leftOut.empty() ? std::string() : " (" + leftOut + ")"));
    return RunHeadless(options, assets);
}

}  // namespace app
