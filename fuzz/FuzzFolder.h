#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Log.h"

namespace fuzz {

/// A folder of the process for the files a target hands to a reader, removed at exit. The
/// readers under test take files, so each input is written to one first.
class FuzzFolder {
  public:
    static FuzzFolder& Get() {
        static FuzzFolder folder;
        return folder;
    }

    /// Writes the input to `relative` inside the folder and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::uint8_t* data,
                                std::size_t size) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return file;
    }

    const std::filesystem::path& Path() const { return path_; }

    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

  private:
    FuzzFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "webgrab-fuzz-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = pattern;
    }

    std::filesystem::path path_;
};

/// The readers log every rejection; the console would slow the run to a crawl.
inline void QuietLog() {
    engine::Log::SetConsoleEnabled(false);
}

}  // namespace fuzz
