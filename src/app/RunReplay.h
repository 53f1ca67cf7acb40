#pragma once

#include <filesystem>

#include "app/Options.h"

namespace app {

/// --replay FILE: plays the run captured in FILE (RunCapture) again, headless, in a fresh data
/// folder made from the capture: its starting files, the device profile (or the machine's
/// figures as one) and the remote-configuration document. The folder is a temporary one,
/// removed afterwards, unless --data-dir names one (it must be new or empty, and is kept). A
/// headless capture replays through the headless runner with its options; a window capture
/// replays its frames (ReplayWindowFrames). Either prints the run's lines and then one line
/// that says whether it matched the capture to the final state hash, or at which frame it
/// first went another way (ReplayCheck). `options` give the file, the data folder, the log
/// level and the report; `assetsDir` is the assets folder to play with. Returns
/// kCaptureUnreadableExitCode, with a line on stderr, when the file is not a capture this
/// program replays; kUsageExitCode when the data folder is in use; kReplayDivergedExitCode
/// when the run went another way; else the run's exit code.
int RunReplay(const Options& options, const std::filesystem::path& assetsDir);

}  // namespace app
