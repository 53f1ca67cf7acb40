/*
 * Answers how large the screen is and where the UI lies on it, trying sources in turn and passing
 * over any whose width or height is not positive.
 */
#include "builtins/Screen.h"

#include "engine/Engine.h"
#include "platform/DeviceInfo.h"
#include "platform/RenderBackend.h"

namespace builtins {

glm::vec2 ScreenPixelSize(engine::Engine& engine) {
    if (const auto* backend = engine.services().Get<platform::RenderBackend>()) {
        const int w = backend->ViewportWidth();
        const int h = backend->ViewportHeight();
        if (w > 0 && h > 0) {
            return {static_cast<float>(w), static_cast<float>(h)};
        }
    }
    if (const auto* device = engine.services().Get<platform::DeviceInfo>()) {
        const int w = device->ScreenWidth();
        const int h = device->ScreenHeight();
        if (w > 0 && h > 0) {
            return {static_cast<float>(w), static_cast<float>(h)};
        }
    }
    return {720.0f, 1280.0f};
}

platform::UiCanvas UiCanvasOf(engine::Engine& engine) {
    if (const auto* backend = engine.services().Get<platform::RenderBackend>()) {
        // The backend's canvas is used only once its viewport has a size, the same test as in
        // ScreenPixelSize, so both functions switch source together. Otherwise the plain size
        // becomes a canvas covering the whole screen.
        if (backend->ViewportWidth() > 0 && backend->ViewportHeight() > 0) {
            return backend->UiLayoutCanvas();
        }
    }
    return ScreenPixelSize(engine);
}

}  // namespace builtins
