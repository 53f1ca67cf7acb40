#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "backends/sdl/WindowPlacement.h"

namespace app {

/// The file in the data folder that remembers where the window was, for the next run.
inline constexpr const char* kWindowPlaceFileName = "window.json";

/// The window's place remembered in `dataDir`; none when there is no file, and none, with a
/// warning naming the file, when it cannot be read or does not hold four whole numbers
/// ("x", "y", "width", "height"): the window is then fitted to the display.
std::optional<platform::sdl::WindowRect> ReadWindowPlace(const std::filesystem::path& dataDir);

/// Remembers `place` in `dataDir`. The file is written beside the old one and then put in its
/// place, so that a run stopped while writing leaves the old file whole. False, with `error`
/// saying why, when it cannot be written.
bool WriteWindowPlace(const std::filesystem::path& dataDir, const platform::sdl::WindowRect& place,
                      std::string& error);

}  // namespace app
