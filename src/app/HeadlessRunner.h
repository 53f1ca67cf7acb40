#pragma once

#include <filesystem>

#include "app/ExitCodes.h"
#include "app/Options.h"

namespace app {

/// Runs the game without a window on the virtual clock, 60 frames per game second, as fast as
/// the machine allows, and prints a summary on stdout. Returns the process exit code.
int RunHeadless(const Options& options, const std::filesystem::path& assetsDir);

}  // namespace app
