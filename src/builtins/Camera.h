#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/TypeRegistry.h"

namespace builtins {

/// A perspective camera looking along its object's +Z. Screen points are in pixels from the
/// bottom left of the viewport.
class Camera : public engine::Component {
  public:
    /// Vertical field of view, degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    glm::vec4 backgroundColor{0.45f, 0.62f, 0.82f, 1.0f};

    static void Describe(engine::TypeRegistry::Builder<Camera>& t);

    struct Ray {
        glm::vec3 origin{0.0f};
        glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    };
    /// The ray from the camera through a screen point, starting on the near plane.
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    /// The screen point of a world position (z: distance along the view direction).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;

    /// The viewport in pixels (ScreenPixelSize): the render backend's, else the device screen's,
    /// else 720x1280.
    glm::vec2 PixelSize() const;
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
};

}  // namespace builtins
