/*
 * Saves bytes under the next free number in a folder. WriteNumberedFile scans the folder once for
 * the highest number NumberOf can read, then tries the names after it until one can be created,
 * and fills that file through WriteAll. The scan only picks a starting point: the exclusive open
 * decides whether a name is free, so a file that appears after the scan is not overwritten. A
 * failure gives an empty optional, with the reason in `error`.
 */
#include "app/NumberedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

namespace app {
namespace {

namespace fs = std::filesystem;

/// Tries in a folder that fills up while we look are bounded, so that the loop ends.
constexpr int kMaxTries = 1000;
/// Higher numbers are not counted: the next one must not overflow.
constexpr std::int64_t kMaxNumber = 1000000000;

/// N of a file named `prefix` N `extension` (N up to kMaxNumber), else 0.
std::int64_t NumberOf(const std::string& name, const std::string& prefix,
                      const std::string& extension) {
    // The length test leaves at least one character for N and keeps prefix and extension from
    // overlapping, so `first` below comes before `last`.
    if (name.size() <= prefix.size() + extension.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
        return 0;
    }
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size() - extension.size();
    if (!std::all_of(first, last,
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        return 0;
    }
    std::int64_t number = 0;
    const auto [end, ec] = std::from_chars(first, last, number);
    // Digits that overflow 64 bits set `ec` and count as 0, like a foreign name; leading zeros are
    // accepted, so 007 counts as 7.
    return ec == std::errc() && end == last && number <= kMaxNumber ? number : 0;
}

/// Writes all of `bytes` to `fd`; false on an error, with errno set.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may take only part of the bytes; the next turn goes on from there.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<fs::path> WriteNumberedFile(const fs::path& folder, const std::string& prefix,
                                          const std::string& extension,
                                          const std::vector<std::uint8_t>& bytes,
                                          std::string& error) {
    std::error_code ec;
    std::int64_t highest = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        highest = std::max(highest, NumberOf(it->path().filename().string(), prefix, extension));
    }
    // Set when opening the folder or stepping through it failed; a partial scan could miss the
    // highest number.
    if (ec) {
        error = "cannot look into the folder " + folder.string() + ": " + ec.message();
        return std::nullopt;
    }
    for (int attempt = 1; attempt <= kMaxTries; ++attempt) {
        std::string name = prefix;
        name.append(std::to_string(highest + attempt)).append(extension);
        const fs::path file = folder / name;
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Only a taken name is worth trying the next number; other errors end the search.
            if (errno == EEXIST) {
                continue;
            }
            error = "cannot create " + file.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        const bool written = WriteAll(fd, bytes);
        // Saved before close, which may change errno.
        const int writeErrno = errno;
        // close can report a write error that write did not, so its result counts too.
        const bool closed = close(fd) == 0;
        if (!written || !closed) {
            error = "cannot write " + file.string() + ": " +
                    std::strerror(written ? errno : writeErrno);
            // A half-written picture is no picture.
            fs::remove(file, ec);
            return std::nullopt;
        }
        return file;
    }
    error = "every name from " + prefix + std::to_string(highest + 1) + extension + " to " +
            prefix + std::to_string(highest + kMaxTries) + extension + " in " + folder.string() +
            " is taken";
    return std::nullopt;
}

}  // namespace app
