#pragma once

namespace app {

/// The window's program, kWindowProgramName beside this one, holds the window, the renderer and
/// the sound; the headless program loads none of their libraries and hands a run that needs a
/// window over to it with the same command line.
inline constexpr const char* kWindowProgramName = "webgrab-window";

/// Replaces this process with the window's program, given the same arguments. Returns only
/// when that program cannot be started: with an error line and the exit code 1.
int ExecWindowProgram(char** argv);

}  // namespace app
