#pragma once

#include <glm/glm.hpp>

namespace engine {
class Engine;
}

namespace builtins {

/// The size in pixels of the screen the game draws on: the render backend's viewport when the
/// engine has one (a desktop window), else the device's screen, else a 720x1280 phone screen.
/// Camera rays and UI hit tests both use it, so they agree with the picture.
glm::vec2 ScreenPixelSize(engine::Engine& engine);

}  // namespace builtins
