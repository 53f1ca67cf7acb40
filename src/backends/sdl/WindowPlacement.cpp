/*
 * Chooses where a desktop window opens, working on rectangles alone: PlaceWindow keeps a
 * remembered rectangle that still lies whole inside one usable area, and otherwise has FitWindow
 * shrink and centre the preferred size in the first area.
 */
#include "backends/sdl/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {
namespace {

// `rect.y` is the top of the frame, so the title bar's allowance counts toward the bottom edge;
// touching an edge still counts as inside.
bool Inside(const WindowRect& rect, const WindowRect& area) {
    return rect.x >= area.x && rect.y >= area.y && rect.x + rect.width <= area.x + area.width &&
           rect.y + kWindowFrameAllowance + rect.height <= area.y + area.height;
}

}  // namespace

WindowRect FitWindow(const glm::ivec2& preferred, const WindowRect& usable) {
    const glm::vec2 want = glm::max(glm::vec2(preferred), glm::vec2(1.0f));
    const glm::vec2 room =
        glm::max(glm::vec2(static_cast<float>(usable.width),
                           static_cast<float>(usable.height - kWindowFrameAllowance)),
                 glm::vec2(1.0f));
    // One factor for both sides keeps the shape, and the 1 stops enlargement. 1000 x 2000 in a
    // 1920 x 1040 area has 1000 of height left: scale 0.5, window 500 x 1000 at offset (710, 0).
    const float scale = std::min({1.0f, room.x / want.x, room.y / want.y});
    WindowRect rect;
    rect.width = std::max(1, static_cast<int>(std::floor(want.x * scale)));
    rect.height = std::max(1, static_cast<int>(std::floor(want.y * scale)));
    rect.x = usable.x + (usable.width - rect.width) / 2;
    rect.y = usable.y + (usable.height - kWindowFrameAllowance - rect.height) / 2;
    return rect;
}

std::optional<WindowRect> PlaceWindow(const glm::ivec2& preferred,
                                      const std::optional<WindowRect>& remembered,
                                      const std::vector<WindowRect>& usable) {
    if (usable.empty()) {
        return std::nullopt;
    }
    if (remembered && remembered->width >= kSmallestWindowSide &&
        remembered->height >= kSmallestWindowSide &&
        std::any_of(usable.begin(), usable.end(),
                    [&](const WindowRect& area) { return Inside(*remembered, area); })) {
        return remembered;
    }
    return FitWindow(preferred, usable.front());
}

}  // namespace platform::sdl
