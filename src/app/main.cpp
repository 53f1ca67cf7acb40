#include <cstdio>
#include <cstdlib>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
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
    const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!options.headless && !haveDisplay) {
        engine::Log::Info("No display found: running headless");
        options.headless = true;
    }
    // The window comes with the desktop frontend; until then every run is headless.
    return app::RunHeadless(options, assets);
}
