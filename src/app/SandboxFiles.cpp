/*
 * Works out which device profile and remote-configuration file a run uses, from its options, its
 * data folder and the sandbox folder shipped with the program. A bad option ends the search with a
 * message that lists the names that would have worked, and the device is checked before the remote
 * variant. For remote values the data folder comes before the shipped files. Nothing is read or
 * parsed here: the result holds paths and a phrase that says where the remote values come from.
 */
#include "app/SandboxFiles.h"

#include <algorithm>
#include <system_error>

#include "app/ShippedFiles.h"
#include "backends/sim/SandboxName.h"
#include "engine/serialization/JsonError.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSandboxFolder = "sandbox";

// The error_code overload makes a missing or unreadable path answer false where the other one
// could throw.
bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

/// A shipped sandbox folder holds both kinds of file.
bool HoldsSandbox(const fs::path& dir) {
    return IsFolder(dir / SandboxFiles::kDevicesFolder) &&
           IsFolder(dir / SandboxFiles::kRemoteFolder);
}

std::string List(const std::vector<std::string>& names) {
    if (names.empty()) {
        return "none";
    }
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

/// A name or path from the command line, fit for a message.
std::string Quoted(const std::string& text) {
    return "\"" + engine::serial::Excerpt(text, 256) + "\"";
}

// The text must be longer than the suffix, so a bare ".json" does not count but "a.json" does. The
// size test also comes first to keep the unsigned subtraction from wrapping on short text.
// Upper-case endings do not match.
bool EndsWithJson(const std::string& text) {
    constexpr std::string_view kJson = ".json";
    return text.size() > kJson.size() &&
           text.compare(text.size() - kJson.size(), kJson.size(), kJson) == 0;
}

}  // namespace

fs::path FindShippedSandboxDir() {
    return FindShipped(RunningProgram(), kSandboxFolder, HoldsSandbox);
}

// A folder that is missing or cannot be opened gives an empty list, and an error partway ends the
// walk with the names found so far. Files whose stem is not a valid sandbox name are skipped, so
// each name listed is one that the options accept.
std::vector<std::string> SandboxNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string stem = path.stem().string();
        if (path.extension() == ".json" && platform::sim::IsSandboxName(stem) && IsFile(path)) {
            names.push_back(stem);
        }
    }
    // Directory iteration has no defined order; sorting keeps the messages the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns no value, with `error` set, only when an option names something that cannot be used. A
// run without either option always gets a result, though its paths may be empty.
std::optional<SandboxFiles> FindSandboxFiles(const Options& options, const fs::path& dataDir,
                                             std::string& error) {
    error.clear();
    SandboxFiles files;
    const fs::path shipped = FindShippedSandboxDir();
    // Without a shipped folder the path stays empty; joining would give a relative path that is
    // looked up in the working directory.
    const fs::path devices = shipped.empty() ? fs::path() : shipped / SandboxFiles::kDevicesFolder;
    const fs::path variants = shipped.empty() ? fs::path() : shipped / SandboxFiles::kRemoteFolder;

    if (!options.device.empty()) {
        // The name test comes first: "tablet" means tablet.json in the shipped folder, while
        // "my/tablet.json" fails it, having a slash and a dot, and is taken as a path.
        if (platform::sim::IsSandboxName(options.device)) {
            const fs::path file = devices / (options.device + ".json");
            // The shipped test is needed as well: with an empty folder path the file would be
            // plain "tablet.json" in the working directory.
            if (shipped.empty() || !IsFile(file)) {
                error =
                    "--device \"" + options.device +
                    "\": no such device profile; the shipped "
                    "profiles are " +
                    List(SandboxNames(devices)) +
                    (shipped.empty() ? " (no sandbox folder found in the installed share/webgrab "
                                       "folder or next to the program)"
                                     : " (in " + devices.string() + ")") +
                    ", or give the path of a .json profile file";
                return std::nullopt;
            }
            files.deviceProfile = file;
        } else if (EndsWithJson(options.device)) {
            if (!IsFile(options.device)) {
                error = "--device " + Quoted(options.device) +
                        ": the profile file does not exist; give a shipped profile (" +
                        List(SandboxNames(devices)) + ") or the path of a .json profile file";
                return std::nullopt;
            }
            files.deviceProfile = options.device;
        } else {
            error = "--device " + Quoted(options.device) +
                    " is neither a shipped profile name (letters, digits, _ and -) nor the "
                    "path of a .json profile file";
            return std::nullopt;
        }
    }

    if (!options.remote.empty()) {
        // Checked before the name becomes part of a path, so that a slash or ".." cannot lead out
        // of the remote folders.
        if (!platform::sim::IsSandboxName(options.remote)) {
            error = "--remote " + Quoted(options.remote) +
                    " is not a variant name: it takes letters, digits, _ and - only";
            return std::nullopt;
        }
        const fs::path fileName = options.remote + ".json";
        const fs::path own = dataDir / SandboxFiles::kRemoteFolder / fileName;
        // A variant in the data folder hides a shipped one of the same name.
        if (IsFile(own)) {
            files.remoteConfig = own;
        } else if (!shipped.empty() && IsFile(variants / fileName)) {
            files.remoteConfig = variants / fileName;
        } else {
            std::vector<std::string> names = SandboxNames(dataDir / SandboxFiles::kRemoteFolder);
            // Merges the two lists without repeats: own a and c with shipped b and c give a, c, b,
            // which the sort below turns into a, b, c.
            for (const std::string& name : SandboxNames(variants)) {
                if (std::find(names.begin(), names.end(), name) == names.end()) {
                    names.push_back(name);
                }
            }
            std::sort(names.begin(), names.end());
            error = "--remote " + Quoted(options.remote) + ": no variant " + fileName.string() +
                    " in " + (dataDir / SandboxFiles::kRemoteFolder).string() +
                    (shipped.empty() ? "" : " or " + variants.string()) + "; the variants are " +
                    List(names);
            return std::nullopt;
        }
        files.remoteSource = "variant " + options.remote;
        return files;
    }
    // Reached only without a named variant. The data folder's own file comes first, then the
    // shipped default.
    if (const fs::path own = dataDir / SandboxFiles::kRemoteFileName; IsFile(own)) {
        files.remoteConfig = own;
        files.remoteSource = std::string("the data folder's ") + SandboxFiles::kRemoteFileName;
    } else if (const fs::path fallback =
                   variants / (std::string(SandboxFiles::kDefaultVariant) + ".json");
               !shipped.empty() && IsFile(fallback)) {
        files.remoteConfig = fallback;
        files.remoteSource = std::string("the shipped ") + SandboxFiles::kDefaultVariant +
                             " variant (no " + SandboxFiles::kRemoteFileName +
                             " in the data folder)";
    } else {
        // Having no file at all is not an error: `remoteConfig` stays empty and the source text
        // explains why.
        files.remoteSource =
            std::string("no file (no ") + SandboxFiles::kRemoteFileName +
            " in the data folder, and no shipped variants: no sandbox folder in the "
            "installed share/webgrab folder or next to the program)";
    }
    return files;
}

}  // namespace app
