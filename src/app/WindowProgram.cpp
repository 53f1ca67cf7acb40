/*
 * Replaces the running process with the window program by execv. That call does not return on
 * success, so everything after it is the failure path.
 */
#include "app/WindowProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/ExitCodes.h"
#include "engine/Log.h"

namespace app {

int ExecWindowProgram(char** argv) {
    std::error_code ec;
    // Links are resolved, so the program is looked for beside the real file even when this one was
    // started through a link. The folder of argv[0] is the fallback.
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
    const std::filesystem::path program =
        (ec ? std::filesystem::path(argv[0]).parent_path() : self.parent_path()) /
        kWindowProgramName;
    ::execv(program.c_str(), argv);
    // Copied first, because building the message and logging may change errno.
    const int error = errno;
    engine::Log::Error("The window program " + program.string() +
                       " could not be started: " + std::strerror(error) +
                       "; build it with the rest of the game, or run with --headless");
    return kRunFailedExitCode;
}

}  // namespace app
