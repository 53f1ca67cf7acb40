#pragma once

#include <string>

namespace platform::sdl {

/// The UI's fonts, as fontconfig patterns.
inline constexpr const char* kUiFontPattern = "DejaVu Sans:style=Bold";
inline constexpr const char* kStatsFontPattern = "DejaVu Sans:style=Book";

/// The TrueType file that fontconfig chooses for `pattern` ("DejaVu Sans:style=Bold"): the
/// named font where it is installed, else fontconfig's nearest substitute. Empty when
/// fontconfig cannot start or offers no TrueType file (the UI then draws with ImGui's built-in
/// font).
std::string FindFontFile(const char* pattern);

}  // namespace platform::sdl
