/*
 * Chooses the folder for saved data and, on request, creates it. ResolveDataDir decides from the
 * option and the environment alone, and PrepareDataDir builds on it and changes the disk. Both
 * report failure by throwing a message that tells the user what to do.
 */
#include "app/DataDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace app {
namespace {

// An unset variable and an empty one mean the same here.
std::filesystem::path EnvPath(const char* name) {
    // getenv returns null for an unset variable, and a path cannot be built from null.
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

std::filesystem::path ResolveDataDir(const std::filesystem::path& overrideDir) {
    if (!overrideDir.empty()) {
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(overrideDir, error);
        if (error) {
            throw std::runtime_error("Cannot resolve the data folder '" + overrideDir.string() +
                                     "' given with --data-dir: " + error.message() +
                                     ". Pass an absolute folder.");
        }
        // Works on the text alone, without following links: "saves/../run" given in /home/u
        // becomes /home/u/run.
        return absolute.lexically_normal();
    }
    const std::filesystem::path xdgDataHome = EnvPath("XDG_DATA_HOME");
    // An empty path is not absolute, so this one test also passes over an unset variable.
    if (xdgDataHome.is_absolute()) {
        return xdgDataHome / kDataFolderName;
    }
    const std::filesystem::path home = EnvPath("HOME");
    if (!home.empty()) {
        return home / ".local" / "share" / kDataFolderName;
    }
    throw std::runtime_error(
        "Cannot find the user's data folder: neither XDG_DATA_HOME (an absolute path) nor HOME "
        "is set. Set HOME, or choose a folder with --data-dir <folder>.");
}

std::filesystem::path PrepareDataDir(const std::filesystem::path& overrideDir) {
    std::filesystem::path dir = ResolveDataDir(overrideDir);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // Something other than a folder at `dir` yields false without an error, so one is supplied for
    // the message below. When is_directory itself fails, its own error is kept.
    if (!error && !std::filesystem::is_directory(dir, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        throw std::runtime_error("Cannot create the data folder '" + dir.string() +
                                 "': " + error.message() +
                                 ". Make its parent folder writable, remove what is in the way, "
                                 "or choose another folder with --data-dir <folder>.");
    }
    return dir;
}

}  // namespace app
