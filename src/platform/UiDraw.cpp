/*
 * Fits UI layouts to a screen by the tighter ratio: 1440 by 1280 pixels gives 1.
 */
#include "platform/UiDraw.h"

#include <algorithm>
#include <cmath>

namespace platform {

float UiCanvasScale(const glm::vec2& screen) {
    const float scale = std::min(screen.x / kUiReferenceScreen.x, screen.y / kUiReferenceScreen.y);
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

}  // namespace platform
