#pragma once

#include <filesystem>
#include <functional>

#include "app/Options.h"

namespace app {

/// Plays in a window: the options, the assets folder, and whether to draw through SDL's
/// offscreen driver because there is no display. Returns the process exit code.
using WindowRun = std::function<int(const Options& options, const std::filesystem::path& assetsDir,
                                    bool offscreen)>;

/// The whole run of the program: the command line, the assets folder, the stop signals, and the
/// choice between a window (`runWindowed`) and the headless runner. Returns the exit code.
int ProgramMain(int argc, char** argv, const WindowRun& runWindowed);

}  // namespace app
