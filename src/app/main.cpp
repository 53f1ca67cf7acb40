#include <cstdio>
#include <cstdlib>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/StopSignal.h"
#include "app/WindowedGame.h"
#include "engine/Log.h"

int main(int argc, char** argv) {
    app::Options options;
    if (auto exitCode = app::ParseOptions(argc, argv, options)) {
        return *exitCode;
    }
    const std::filesystem::path assets = app::FindAssetsDir(options, argv[0]);
    if (assets.empty()) {
        std::fprintf(stderr,
                     "webgrab: no assets folder found; pass --assets <folder> or set "
                     "WEBGRAB_ASSETS\n");
        return 2;
    }
    // Ctrl+C and SIGTERM end the run in order: summary, preferences saved, exit 130 or 143.
    app::StopSignal::Install();
    if (options.headless) {
        if (!options.screenshot.empty()) {
            engine::Log::Warning(
                "--screenshot draws in a window and is left out with --headless; "
                "drop --headless (no display is needed for a screenshot)");
        }
        return app::RunHeadless(options, assets);
    }
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool driverChosen = driver && *driver;
    if (!options.screenshot.empty()) {
        // A screenshot needs no display: SDL's offscreen driver draws through EGL.
        return app::RunWindowed(options, assets, !haveDisplay && !driverChosen);
    }
    if (haveDisplay || driverChosen) {
        return app::RunWindowed(options, assets, false);
    }
    engine::Log::Info("No display found: running headless");
    return app::RunHeadless(options, assets);
}
