#pragma once

#include <filesystem>

#include "app/ExitCodes.h"
#include "app/Options.h"
#include "app/RunWatch.h"

namespace app {

/// Runs the game without a window on the virtual clock, 60 frames per game second, as fast as
/// the machine allows, and prints a summary on stdout. With --capture the run is captured
/// (RunCapture); else `watch`, when given, sees the run (a replay's check). Returns the process
/// exit code: the watch's when it calls for one, unless a stop signal ended the run.
int RunHeadless(const Options& options, const std::filesystem::path& assetsDir,
                RunWatch* watch = nullptr);

}  // namespace app
