/*
 * Reads the files of a data folder into memory and puts such a set back into a folder. Reading
 * walks the whole tree, skips what a run only writes and what the caller leaves out, and sorts the
 * rest. Writing checks each path before it touches the disk and stops at the first failure, so
 * files written earlier in the call stay there.
 */
#include "app/DataFolderFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/DataDirLock.h"
#include "backends/sim/SimRecord.h"

namespace app {
namespace {

namespace fs = std::filesystem;

/// What a run writes and never reads back.
bool OnlyWritten(const fs::path& relative) {
    const std::string name = relative.filename().string();
    // The stem makes this a prefix test: with "sim-record.jsonl" a name such as
    // "sim-record.1.jsonl" matches too.
    const std::string record = fs::path(platform::sim::SimRecord::kFileName).stem().string();
    return name == DataDirLock::kFileName || name.rfind(record, 0) == 0 ||
           relative.extension() == ".png";
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // An error, such as a path that does not exist, counts as not the same file.
    return fs::equivalent(a, b, ec);
}

}  // namespace

std::vector<CapturedFile> ReadDataFolderFiles(const fs::path& dir,
                                              const std::vector<fs::path>& leaveOut) {
    std::vector<CapturedFile> files;
    std::error_code ec;
    // A folder that cannot be opened sets ec at once, so the loop never runs and the result is
    // empty.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        const fs::path relative = it->path().lexically_relative(dir);
        const bool left = std::any_of(leaveOut.begin(), leaveOut.end(), [&it](const fs::path& p) {
            return !p.empty() && SameFile(p, it->path());
        });
        if (left || OnlyWritten(relative)) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files.push_back({relative.generic_string(), bytes.str()});
    }
    // Directory order is unspecified; sorting gives the same list for the same files.
    std::sort(files.begin(), files.end(),
              [](const CapturedFile& a, const CapturedFile& b) { return a.path < b.path; });
    return files;
}

bool WriteDataFolderFiles(const fs::path& dir, const std::vector<CapturedFile>& files,
                          std::string& error) {
    for (const CapturedFile& file : files) {
        // Normalised first, so "a/../b" becomes "b" and passes, while "a/../../b" becomes "../b"
        // and is refused.
        const fs::path relative = fs::path(file.path).lexically_normal();
        const bool inside = !relative.empty() && relative.is_relative() &&
                            std::none_of(relative.begin(), relative.end(),
                                         [](const fs::path& part) { return part == ".."; });
        if (!inside) {
            error = "the capture's data folder file \"" + file.path +
                    "\" would lie outside the data folder";
            return false;
        }
        const fs::path target = dir / relative;
        std::error_code ec;
        // The error code is not looked at: without its folder the file cannot open, and the stream
        // check below reports that.
        fs::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << file.bytes;
        // Closing flushes the buffer, so a late write error shows in the check that follows.
        out.close();
        if (!out) {
            error = "the capture's file \"" + file.path + "\" could not be written to " +
                    target.string();
            return false;
        }
    }
    return true;
}

}  // namespace app
