#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace platform::sdl {

/// A rectangle of the desktop in window units, from the top left of the primary display.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

/// Room kept above a window for the title bar of its frame, which the desktop adds outside the
/// window's own size.
inline constexpr int kWindowFrameAllowance = 40;
/// The smallest window worth opening at: a remembered size below it is not used.
inline constexpr int kSmallestWindowSide = 120;

/// The window of `preferred` size (its portrait shape) on a display whose usable area (the
/// display without its panels and docks) is `usable`: as large as `preferred`, smaller when it
/// would not fit with its title bar, never larger, and centred in the area with the title bar
/// inside it. The position is the frame's top left, as a new window is placed.
WindowRect FitWindow(const glm::ivec2& preferred, const WindowRect& usable);

/// Where a window goes: at `remembered` when it is set, not smaller than kSmallestWindowSide
/// and lies whole inside one of the `usable` areas (with its title bar), else fitted by
/// FitWindow to the first area (the primary display). None without any area.
std::optional<WindowRect> PlaceWindow(const glm::ivec2& preferred,
                                      const std::optional<WindowRect>& remembered,
                                      const std::vector<WindowRect>& usable);

}  // namespace platform::sdl
