#pragma once

#include <filesystem>

namespace app::simulate {

/// `webgrab simulate`: what-if runs over many simulated players. `argc`/`argv` are the words
/// after "simulate"; `argv0` is the program's own path, to find the assets and the shipped
/// sandbox files. Returns the process exit code: 0, kUsageExitCode for a wrong command line (a
/// message on stderr), 1 when a launch could not run.
int RunSimulate(int argc, const char* const* argv, const char* argv0);

}  // namespace app::simulate
