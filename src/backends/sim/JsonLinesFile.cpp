/*
 * Appends JSON records to a file, one line each, and starts a new file when a line would take the
 * current one past its size limit. Append and AppendHeading turn a record into text and pass it to
 * WriteLine, which counts it, rotates if needed and writes it through WriteAll. These steps share
 * fd_, negative while no file is open, and bytes_, the size up to the last whole line, which
 * decides both when to rotate and where a broken write is cut back. Failed lines are counted, not
 * thrown, and firstFailure_ keeps opening and writing to one logged error.
 */
#include "backends/sim/JsonLinesFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "engine/Log.h"
#include "engine/OutsideText.h"
#include "engine/serialization/JsonRecord.h"

namespace platform::sim {
namespace {

namespace fs = std::filesystem;

/// Cuts every string in `value` longer than a record keeps.
void CutLongStrings(engine::serial::Json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (text.size() > engine::OutsideText::kRecordBytes) {
            value = engine::OutsideText::ForRecord(text);
        }
    } else if (value.is_structured()) {
        for (auto& member : value) {
            CutLongStrings(member);
        }
    }
}

// Looks for an over-long string at any depth and stops at the first one. Its test must stay the
// same as in CutLongStrings: a string of exactly kRecordBytes bytes passes both uncut.
bool HasLongString(const engine::serial::Json& value) {
    if (value.is_string()) {
        return value.get_ref<const std::string&>().size() > engine::OutsideText::kRecordBytes;
    }
    if (value.is_structured()) {
        for (const auto& member : value) {
            if (HasLongString(member)) {
                return true;
            }
        }
    }
    return false;
}

std::string Line(const engine::serial::Json& record) {
    // The record is copied to be cut only when a string of it is too long.
    if (!HasLongString(record)) {
        return engine::serial::DumpJson(record) + '\n';
    }
    engine::serial::Json cut = record;
    CutLongStrings(cut);
    return engine::serial::DumpJson(cut) + '\n';
}

}  // namespace

JsonLinesFile::JsonLinesFile(fs::path path) : JsonLinesFile(std::move(path), Limits()) {}

JsonLinesFile::JsonLinesFile(fs::path path, Limits limits)
    : path_(std::move(path)), limits_(limits) {
    Open();
}

JsonLinesFile::~JsonLinesFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

fs::path JsonLinesFile::OlderFile(const fs::path& file, int n) {
    return file.parent_path() /
           (file.stem().string() + "." + std::to_string(n) + file.extension().string());
}

void JsonLinesFile::Append(const engine::serial::Json& record) {
    WriteLine(Line(record));
}

void JsonLinesFile::AppendHeading(const engine::serial::Json& record) {
    // Set after the write: a rotation that this very line starts needs no heading of its own.
    std::string line = Line(record);
    WriteLine(line);
    // Kept even when the write failed, so that the next file still begins with it.
    heading_ = std::move(line);
}

void JsonLinesFile::Open() {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        const int error = errno;
        if (firstFailure_.empty()) {
            firstFailure_ = std::strerror(error);
            engine::Log::Error("Cannot open " + path_.string() + " for appending (" +
                               firstFailure_ +
                               "): the simulated SDKs' calls are not recorded. Check that the "
                               "data folder is writable");
        }
        return;
    }
    struct stat status {};
    // The file may hold lines of earlier runs, so counting starts from its present size; otherwise
    // the limit would apply to this run's lines alone.
    bytes_ = ::fstat(fd_, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

void JsonLinesFile::WriteLine(const std::string& line) {
    ++lines_;
    // An empty file is not rotated, so a line longer than the limit is still written. With the
    // default limit of 8388608 bytes, a file of 8388500 takes a line of 108 and is rotated for one
    // of 109.
    if (fd_ >= 0 && bytes_ > 0 && bytes_ + line.size() > limits_.fileBytes) {
        Rotate();
    }
    if (fd_ < 0) {
        ++failedLines_;
        return;
    }
    if (!WriteAll(line)) {
        ++failedLines_;
    }
}

bool JsonLinesFile::WriteAll(const std::string& line) {
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t written = ::write(fd_, line.data() + done, line.size() - done);
        // A signal came before any byte of this call was written, so the same rest is tried again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            const int error = written < 0 ? errno : EIO;
            // NOTE: a line cut short by a full disk would run into the next one; the file goes
            // back to its last whole line.
            if (done > 0) {
                const int truncated = ::ftruncate(fd_, static_cast<off_t>(bytes_));
                (void)truncated;
            }
            Fail("write a record to", error);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    // Advanced only for a whole line, so during a write it still marks where the line began, which
    // is the size ftruncate goes back to.
    bytes_ += line.size();
    return true;
}

void JsonLinesFile::Rotate() {
    std::error_code ignored;
    // A missing older file leaves a gap the next rename fills.
    for (int n = limits_.olderFiles; n >= 2; --n) {
        fs::rename(OlderFile(path_, n - 1), OlderFile(path_, n), ignored);
    }
    const int moved = limits_.olderFiles > 0
                          ? std::rename(path_.c_str(), OlderFile(path_, 1).c_str())
                          : ::unlink(path_.c_str());
    if (moved != 0) {
        // The lines go on into the file as it is; the next line tries again.
        const int error = errno;
        if (!rotationFailed_) {
            rotationFailed_ = true;
            engine::Log::Error("Cannot rotate " + path_.string() + " (" + std::strerror(error) +
                               "): it grows past " + std::to_string(limits_.fileBytes) +
                               " bytes. Check that the data folder is writable");
        }
        return;
    }
    ::close(fd_);
    Open();
    // Written through WriteAll and not WriteLine, so that a heading cannot start another rotation
    // from within this one; it is counted here instead.
    if (heading_ && fd_ >= 0) {
        ++lines_;
        if (!WriteAll(*heading_)) {
            ++failedLines_;
        }
    }
}

void JsonLinesFile::Fail(const std::string& doing, int error) {
    if (!firstFailure_.empty()) {
        return;
    }
    firstFailure_ = std::strerror(error);
    engine::Log::Error("Cannot " + doing + " " + path_.string() + " (" + firstFailure_ +
                       "): that record is lost, and so is each later one that fails; the run's "
                       "summary counts them. Free space on the disk or check the disk");
}

}  // namespace platform::sim
