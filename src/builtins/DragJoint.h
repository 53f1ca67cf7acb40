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
    float spring = 120.0f;
    float damper = 8.0f;

    static void Describe(engine::TypeRegistry::Builder<DragJoint>& t);

    const engine::Ref<Rigidbody>& connectedBody() const { return connected_; }
    /// Connects `body` (none disconnects).
    void SetConnectedBody(const engine::Ref<Rigidbody>& body);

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
