#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"
#include "platform/Physics.h"

namespace builtins {

class PhysicsSystem;
class Rigidbody;

/// A joint on a scene object of its own that pulls its connected body toward the object's
/// position: the drag anchor of the web hand. Connecting takes the anchor's current position
/// as the grab point on the body; moving the object moves the anchor.
class DragJoint : public engine::Component {
  public:
    /// 0: a spring, 1: a point-to-point link.
    int kind = 0;
    /// Spring: stiffness (N/m) and damping.
    float spring = 120.0f;
    float damper = 8.0f;
    /// Point-to-point: the share of the distance to the anchor closed per physics step (0..1),
    /// the share of the relative velocity cancelled per step (0..1), and the largest impulse
    /// per step and axis (N s, 0: no limit), which caps how hard a fast drag yanks the body.
    float tau = 0.3f;
    float damping = 1.0f;
    float impulseClamp = 0.0f;
    /// Damping of the held body, at least its own (each 0..1), so that it does not swing
    /// about the anchor; it gets its own back on release.
    float heldDrag = 0.0f;
    float heldAngularDrag = 0.0f;

    static void Describe(engine::TypeRegistry::Builder<DragJoint>& t);

    const engine::Ref<Rigidbody>& connectedBody() const { return connected_; }
    /// Connects `body` (none disconnects).
    void SetConnectedBody(const engine::Ref<Rigidbody>& body);
    /// Where the grab point on the connected body is now, as of the last physics step; the
    /// anchor's position when nothing is connected.
    glm::vec3 CaughtPoint() const;

    /// Called by the physics system before each step.
    void PushAnchor();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    PhysicsSystem* system_ = nullptr;
    platform::PhysicsWorld::JointHandle joint_ = 0;
    engine::Ref<Rigidbody> connected_;
    platform::PhysicsWorld::BodyHandle connectedHandle_ = 0;
};

}  // namespace builtins
