/*
 * Finds shipped files by building an ordered list of candidate folders from the program's path and
 * putting each candidate to the caller's test until one passes. Nothing is cached, so every search
 * builds the list anew.
 */
#include "app/ShippedFiles.h"

#include <system_error>

namespace app {

namespace fs = std::filesystem;

fs::path RunningProgram() {
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

std::vector<fs::path> ShippedRoots(const fs::path& program) {
    std::vector<fs::path> roots;
    if (!program.empty()) {
        const fs::path bin = program.parent_path();
        // The data folder as the install rules lay it out, relative to the bin folder.
        roots.push_back((bin / WEBGRAB_SHARE_FROM_BIN).lexically_normal());
        for (fs::path dir = bin; !dir.empty(); dir = dir.parent_path()) {
            roots.push_back(dir);
            // The parent of a root folder is that folder itself, so without this stop an absolute
            // path would loop forever.
            if (dir == dir.root_path()) {
                break;
            }
        }
    }
    roots.emplace_back(WEBGRAB_SOURCE_DIR);
    return roots;
}

fs::path FindShipped(const fs::path& program, const fs::path& name,
                     const std::function<bool(const fs::path&)>& holds) {
    for (const fs::path& root : ShippedRoots(program)) {
        if (holds(root / name)) {
            return root / name;
        }
    }
    return {};
}

}  // namespace app
