#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/TypeRegistry.h"
#include "platform/Physics.h"

namespace builtins {

class PhysicsSystem;

/// A rigid body that moves its object under the physics simulation. A kinematic body follows
/// its object's transform instead (an animation moves it). Without a physics service in the
/// engine it does nothing.
class Rigidbody : public engine::Component {
  public:
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool isKinematic = false;
    bool useGravity = true;

    static void Describe(engine::TypeRegistry::Builder<Rigidbody>& t);

    /// World position of the body (its object's position when there is no body).
    glm::vec3 position() const;
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    /// An instant change of momentum: the velocity changes by impulse / mass at once.
    void AddImpulse(const glm::vec3& impulse);
    void SetKinematic(bool kinematic);

    /// The body in the physics world, created on first need; 0 without physics.
    platform::PhysicsWorld::BodyHandle EnsureBody();
    platform::PhysicsWorld::BodyHandle handle() const { return body_; }

    /// Called by the physics system around each step.
    void PushKinematicPose();
    void PullPose();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    /// Moved by its animated group (PhysicsSystem), not pushed on its own.
    bool grouped_ = false;
    /// At rest when the current step began (PhysicsSystem::FixedStep).
    bool restingBeforeStep_ = false;
    platform::PhysicsWorld::BodyHandle body_ = 0;
};

}  // namespace builtins
