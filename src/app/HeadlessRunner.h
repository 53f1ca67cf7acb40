#pragma once

#include <filesystem>

#include "app/Options.h"

namespace app {

/// Exit code of a headless run whose last save did not reach the preferences file (the disk is
/// full, another program holds the file, the file could not be opened for writing): the
/// summary line says "prefs not saved (...)" where a run that saved says "prefs saved".
inline constexpr int kPrefsNotSavedExitCode = 4;

/// Runs the game without a window on the virtual clock, 60 frames per game second, as fast as
/// the machine allows, and prints a summary on stdout. Returns the process exit code.
int RunHeadless(const Options& options, const std::filesystem::path& assetsDir);

}  // namespace app
