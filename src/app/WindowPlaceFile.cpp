/*
 * Keeps the window's rectangle in a small JSON file between runs. Reading treats the file as
 * optional: whatever is wrong with it ends in an empty result, not in an error for the caller.
 * Writing goes through a ".part" file that is renamed over the real one only once its content is
 * written, synced and closed.
 */
#include "app/WindowPlaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/Log.h"
#include "engine/serialization/JsonParse.h"

namespace app {
namespace {

namespace fs = std::filesystem;

/// Larger than any desktop: a number beyond it is not a place.
constexpr long long kLargestCoordinate = 1 << 20;

/// The member `name` of `json` when it is a whole number within reach of a desktop.
std::optional<int> Coordinate(const engine::serial::Json& json, const char* name) {
    const auto it = json.find(name);
    // Strings and fractions such as 12.5 are turned down here, not rounded.
    if (it == json.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    const long long value = it->get<long long>();
    // The range is checked on the wide type, before the cast to int. The limit itself is allowed:
    // 1048576 passes, 1048577 does not.
    if (value < -kLargestCoordinate || value > kLargestCoordinate) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// One write may take fewer bytes than asked, so the loop goes on from `done` until all are out. A
// call interrupted by a signal is repeated; a result of 0 counts as failure, so the loop cannot
// spin without progress.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<platform::sdl::WindowRect> ReadWindowPlace(const fs::path& dataDir) {
    const fs::path file = dataDir / kWindowPlaceFileName;
    std::error_code ec;
    // A missing file is the normal case of a first run and gives no warning.
    if (!fs::exists(file, ec)) {
        return std::nullopt;
    }
    auto ignore = [&file](const std::string& why) {
        engine::Log::Warning("The window's place in " + file.string() + " is not used (" + why +
                             "); the window opens fitted to the display and the file is "
                             "written again when it closes");
        return std::nullopt;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return ignore("it cannot be read");
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<engine::serial::Json> json;
    // The parser may throw on damaged text; caught here, that costs only the remembered place and
    // not the start of the game.
    try {
        json = engine::serial::ParseJson(text, file.string());
    } catch (const std::exception& e) {
        return ignore(e.what());
    }
    if (!json || !json->is_object()) {
        return ignore("it holds no JSON object");
    }
    const auto x = Coordinate(*json, "x");
    const auto y = Coordinate(*json, "y");
    const auto width = Coordinate(*json, "width");
    const auto height = Coordinate(*json, "height");
    // Only the sizes must be positive. A negative x or y is kept, since a display can lie to the
    // left of or above the main one.
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) {
        return ignore("it needs whole numbers x, y, width and height, the sizes above 0");
    }
    return platform::sdl::WindowRect{*x, *y, *width, *height};
}

bool WriteWindowPlace(const fs::path& dataDir, const platform::sdl::WindowRect& place,
                      std::string& error) {
    engine::serial::Json json = engine::serial::Json::object();
    json["x"] = place.x;
    json["y"] = place.y;
    json["width"] = place.width;
    json["height"] = place.height;
    const std::string text = json.dump() + "\n";
    const fs::path file = dataDir / kWindowPlaceFileName;
    // The part file lies in the same folder as the real one, so the rename stays within one file
    // system.
    const fs::path part = dataDir / (std::string(kWindowPlaceFileName) + ".part");
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = part.string() + " cannot be created: " + std::strerror(errno);
        return false;
    }
    // The data is synced before the rename, so that the new name does not come to stand for
    // content that has not reached the disk.
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    // Kept before close, which may change errno.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (!written || !closed) {
        error = part.string() + " cannot be written: " + std::strerror(writeErrno);
        fs::remove(part, ec);
        return false;
    }
    // This replaces an existing file in one step. If it fails, the old file stays and the part
    // file is removed.
    fs::rename(part, file, ec);
    if (ec) {
        error = file.string() + " cannot be replaced: " + ec.message();
        fs::remove(part, ec);
        return false;
    }
    return true;
}

}  // namespace app
