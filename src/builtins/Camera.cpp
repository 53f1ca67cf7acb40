/*
 * Turns a camera's transform and lens fields into matrices and maps points between screen and
 * world. The two point mappings undo each other and share the same field of view, aspect ratio and
 * viewport size, so a change in one needs its match in the other. Results are not cached: each
 * call reads the transform afresh.
 */
#include "builtins/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "builtins/Screen.h"
#include "engine/Describe.h"
#include "engine/Engine.h"

namespace builtins {

void Camera::Describe(engine::TypeRegistry::Builder<Camera>& t) {
    t.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor);
}

glm::vec2 Camera::PixelSize() const {
    return ScreenPixelSize(engine());
}

glm::mat4 Camera::ViewMatrix() const {
    const glm::vec3 eye = transform().position();
    // +Z forward: look at a point ahead with the object's up.
    return glm::lookAtLH(eye, eye + transform().forward(), transform().up());
}

glm::mat4 Camera::ProjectionMatrix() const {
    const glm::vec2 size = PixelSize();
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), size.x / size.y, nearClipPlane,
                                 farClipPlane);
}

Camera::Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    const glm::vec2 size = PixelSize();
    // Pixels to the range -1..1: on a screen 720 wide, x = 540 gives 2 * 540 / 720 - 1 = 0.5.
    const float ndcX = 2.0f * screen.x / size.x - 1.0f;
    const float ndcY = 2.0f * screen.y / size.y - 1.0f;
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float aspect = size.x / size.y;
    const glm::vec3 local(ndcX * tanHalf * aspect, ndcY * tanHalf, 1.0f);
    const glm::vec3 dir = glm::normalize(transform().rotation() * local);
    // normalize(local).z is the cosine of the angle off the view axis; dividing by it lengthens
    // slanted rays' offset so that they too start on the near plane.
    const glm::vec3 origin =
        transform().position() + dir * (nearClipPlane / glm::normalize(local).z);
    return {origin, dir};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    const glm::vec2 size = PixelSize();
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float aspect = size.x / size.y;
    // At or behind the eye the divisions below would blow up or mirror the point, so x and y are
    // -1 and z shows why.
    if (local.z <= 1e-6f) {
        return {-1.0f, -1.0f, local.z};
    }
    const float ndcX = local.x / (local.z * tanHalf * aspect);
    const float ndcY = local.y / (local.z * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * size.x, (ndcY + 1.0f) * 0.5f * size.y, local.z};
}

}  // namespace builtins
