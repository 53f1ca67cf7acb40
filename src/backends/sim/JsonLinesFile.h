#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/serialization/JsonFwd.h"

namespace platform::sim {

/// A JSON-lines file that the simulators append their records to: one compact JSON value per
/// line, each written to the file at once, so the file holds every record up to a crash. The
/// file is appended to across runs and kept to a bounded size by rotation: when a line would
/// take it past `Limits::fileBytes`, it becomes the first older file ("name.1.jsonl" next to
/// "name.jsonl"; the first becomes the second, and so on up to `Limits::olderFiles`, the
/// oldest is dropped) and a new file begins, with the run's heading line first. A string of a
/// record longer than engine::OutsideText::kRecordBytes is cut to that size.
///
/// A write that fails (a full disk, an I/O error) loses that line only: the first failure is
/// one error line that names the file and the system's reason, every failure is counted, and
/// the next record is tried again. A file that cannot be opened is one error line, and every
/// record is then counted as failed. Main thread only.
class JsonLinesFile {
  public:
    /// The bounds of the record on disk.
    struct Limits {
        /// The size a file does not grow past by rotation (a single longer line is written to
        /// a file of its own).
        std::uint64_t fileBytes = 8u << 20;
        /// How many older files rotation keeps.
        int olderFiles = 2;
    };

    explicit JsonLinesFile(std::filesystem::path path);
    JsonLinesFile(std::filesystem::path path, Limits limits);
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    /// Appends `record` as one line.
    void Append(const engine::serial::Json& record);
    /// Appends `record` as one line and writes it again first in each file that rotation
    /// begins from now on, so that every file says whose lines it holds.
    void AppendHeading(const engine::serial::Json& record);

    const std::filesystem::path& path() const { return path_; }
    /// The `n`-th older file of `file` (n from 1): "sim-record.jsonl" gives "sim-record.1.jsonl".
    static std::filesystem::path OlderFile(const std::filesystem::path& file, int n);

    /// Lines this object tried to write, and those of them that did not reach the file.
    std::int64_t lines() const { return lines_; }
    std::int64_t failedLines() const { return failedLines_; }
    /// The system's reason for the first failure ("No space left on device"); empty while
    /// every line has been written.
    const std::string& firstFailure() const { return firstFailure_; }

  private:
    void Open();
    void WriteLine(const std::string& line);
    bool WriteAll(const std::string& line);
    void Rotate();
    void Fail(const std::string& doing, int error);

    std::filesystem::path path_;
    Limits limits_;
    int fd_ = -1;
    std::uint64_t bytes_ = 0;
    std::optional<std::string> heading_;
    std::int64_t lines_ = 0;
    std::int64_t failedLines_ = 0;
    std::string firstFailure_;
    bool rotationFailed_ = false;
};

}  // namespace platform::sim
