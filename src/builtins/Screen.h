#pragma once

#include <glm/glm.hpp>

#include "platform/UiDraw.h"

namespace engine {
class Engine;
}

namespace builtins {

/// The size in pixels of the screen the game draws on: the render backend's viewport when the
/// engine has one (a desktop window), else the device's screen, else a 720x1280 phone screen.
/// Camera rays and UI hit tests both use it, so they agree with the picture.
glm::vec2 ScreenPixelSize(engine::Engine& engine);

/// Where the UI is laid out on that screen: the render backend's canvas (less the bands the ad
/// views take) when the engine has one, else the whole screen. Drawing and UI hit tests both
/// use it.
platform::UiCanvas UiCanvasOf(engine::Engine& engine);

}  // namespace builtins
