#pragma once

#include <filesystem>
#include <fstream>

#include "engine/serialization/ReadContext.h"

namespace platform::sim {

/// A JSON-lines file that the simulators append their records to: one compact JSON value per
/// line, written and flushed at once, so the file holds every record up to a crash. The file
/// is appended to across runs. When it cannot be opened, the records are dropped after one
/// error line that names the file. Main thread only.
class JsonLinesFile {
  public:
    explicit JsonLinesFile(std::filesystem::path path);

    /// Appends `record` as one line.
    void Append(const engine::serial::Json& record);
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::ofstream out_;
};

}  // namespace platform::sim
