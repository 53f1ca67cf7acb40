#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "builtins/Camera.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"
#include "platform/PointerInput.h"

namespace builtins {
class DragJoint;
class LineRenderer;
class Rigidbody;
}  // namespace builtins

namespace gameplay {

class Grabable;

/// The web hand, driven every frame by the primary pointer: a press shoots the web along the
/// camera's ray through the pointer; a grabbable part under the ray is caught on the drag joint
/// and follows the pointer across a plane of constant z; the release lets it go, pushing it away
/// from the hand when its Grabable asks for it. The hand turns toward the web's end and eases
/// back to rest after `returnToStartingRotTime` seconds without pointer activity.
/// A press that begins over the UI (builtins::UiEventSystem::PressBeganOverUi: a button, a
/// dialog's dim layer or panel) is left to the UI: no web, no sound, no grab, and its release
/// lets nothing go; a grab already held when a dialog comes up goes on until its release.
/// Uses the PointerInput and PhysicsSystem services (and the UiEventSystem when there is one);
/// without them it aims at nothing.
class Player : public engine::Component {
  public:
    /// The web line, from the shoot point to where the web goes.
    engine::Ref<builtins::LineRenderer> lineRenderer;
    engine::Ref<builtins::Camera> mainCamera;
    /// The hand, turned toward the target in world space.
    engine::Ref<engine::GameObject> handTransform;
    /// Length of the aiming ray, world units.
    float maxDistance = 100.0f;
    engine::Ref<engine::GameObject> shootPoint;
    /// Layers the web can hit, and those whose objects can be grabbed (bit n: layer n).
    std::uint32_t layerMask = 0;
    std::uint32_t grabableLayerMask = 0;
    /// The grabbed part; none when nothing is held.
    engine::Ref<engine::GameObject> grabbedObject;
    /// True from a grab until the next release.
    bool isDragging = false;
    /// The drag anchor, on an object of its own.
    engine::Ref<builtins::DragJoint> joint;
    /// Size of the release push (an impulse).
    float pushForce = 10.0f;
    /// The web-splat image placed where the web lands.
    engine::Ref<engine::GameObject> webPng;
    /// Seconds without pointer activity after which the hand turns back to rest.
    float returnToStartingRotTime = 2.0f;

    static void Describe(engine::TypeRegistry::Builder<Player>& t);

  protected:
    void Start() override;
    void Update() override;

  private:
    /// A plane as a unit normal and a distance: the points p with dot(normal, p) + distance = 0.
    struct Plane {
        glm::vec3 normal{0.0f, 0.0f, 1.0f};
        float distance = 0.0f;
    };

    void HandleResetHand();
    void HandleMouseDown();
    void HandleMouseHold();
    void DragObject();
    void ReleaseObject();
    void PrepareToDrag(engine::GameObject& objectToGrab, const glm::vec3& targetPoint);
    void SetTargetPoint(const glm::vec3& targetPoint);
    void UpdateLineRenderer(const glm::vec3& endPoint);
    void RotateHand(const glm::vec3& targetPoint);
    void ResetLineRenderer();
    static bool IsLayerInLayerMask(int layer, std::uint32_t layerMask);

    /// The camera's ray through the pointer; none without a camera.
    std::optional<builtins::Camera::Ray> AimingRay() const;
    struct WebHit {
        glm::vec3 point{0.0f};
        engine::GameObject* object = nullptr;
    };
    std::optional<WebHit> CastWeb(const builtins::Camera::Ray& ray) const;

    Plane plane;
    engine::Ref<builtins::Rigidbody> grabbedObjRb;
    glm::quat startingHandRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float returnToStartingRotTimeCount = 0.0f;
    engine::Ref<Grabable> currentGrabable;
    /// The pointer of the current frame.
    platform::PointerState pointer_;
};

}  // namespace gameplay
