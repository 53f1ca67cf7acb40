#pragma once

#include <memory>

#include "platform/Physics.h"

namespace platform {

/// The physics world on Bullet: one discrete dynamics world, Y up, gravity -9.81 m/s² on Y.
/// Main thread only. Every Step is exactly one simulation step of the given length, and the
/// same calls in the same order give bit-identical results run to run.
///
/// What the backend adds to the interface's contract:
/// - A body's pose is its object's origin; its centre of mass is its colliders' centre of
///   volume, and its inertia about that centre comes from its colliders (mass shared by volume,
///   offsets included). A body without colliders falls but does not turn. A body of one
///   collider has that collider as its shape; several make a compound.
/// - A mass that is not a positive finite number is taken as 1 kg; sizes below 1 mm are raised
///   to 1 mm; damping is clamped to [0, 1].
/// - Kinematic bodies: their velocity is derived from the pose changes between steps, and
///   SetVelocity and ApplyImpulse leave them alone. A body made dynamic keeps its pose and
///   starts from rest; one made kinematic stays where it is until its pose is set.
/// - Calls with a non-finite number in a pose, point or vector are ignored; such a Create call
///   returns 0. A layer outside 0..31 is taken modulo 32, as a layer mask bit test does.
/// - Spring drag joints pull the grab point with an implicit spring and damper (stable at any
///   stiffness and step); point-to-point ones hold the grab point on the anchor, closing `tau`
///   of the distance each step (the constraint's own error reduction). A held body never
///   sleeps and has the joint's held damping; once let go it is awake and free, with its own
///   damping back.
/// - Bodies joined by links, directly or through others (the parts of a character), do not
///   collide with each other.
/// - A dynamic body resting for a quarter of a second (below Bullet's sleeping speeds, with all it
///   touches) sleeps; rolling and spinning meet a little friction so that limbs come to rest.
/// - The arena is the box around the static colliders. A dynamic body whose centre is beside
///   it and below its top, or more than a metre below it, is frozen with the bodies linked to
///   it (not while one of them is held).
class BulletPhysicsWorld final : public PhysicsWorld {
  public:
    BulletPhysicsWorld();
    ~BulletPhysicsWorld() override;
    BulletPhysicsWorld(const BulletPhysicsWorld&) = delete;
    BulletPhysicsWorld& operator=(const BulletPhysicsWorld&) = delete;

    BodyHandle CreateBody(const BodySettings& settings, const Pose& pose) override;
    void DestroyBody(BodyHandle body) override;
    Pose GetBodyPose(BodyHandle body) const override;
    void SetBodyPose(BodyHandle body, const Pose& pose) override;
    void SetKinematic(BodyHandle body, bool kinematic) override;
    float GetMass(BodyHandle body) const override;
    BodyState GetBodyState(BodyHandle body) const override;
    glm::vec3 GetVelocity(BodyHandle body) const override;
    void SetVelocity(BodyHandle body, const glm::vec3& velocity) override;
    void ApplyImpulse(BodyHandle body, const glm::vec3& impulse) override;

    ColliderHandle CreateCollider(const Shape& shape, int layer, BodyHandle body,
                                  const Pose& staticPose) override;
    void DestroyCollider(ColliderHandle collider) override;
    void SetStaticColliderPose(ColliderHandle collider, const Pose& pose) override;

    JointHandle CreateLink(BodyHandle a, BodyHandle b, const glm::vec3& worldPivot) override;

    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance, std::uint32_t layerMask) const override;

    GroupHandle CreateAnimatedGroup(const std::vector<BodyHandle>& bodies,
                                    const Pose& pose) override;
    void SetGroupPose(GroupHandle group, const Pose& pose) override;
    void DestroyGroup(GroupHandle group) override;

    JointHandle CreateDragJoint(const JointSettings& settings, const glm::vec3& anchor) override;
    void SetDragAnchor(JointHandle joint, const glm::vec3& anchor) override;
    void ConnectDragJoint(JointHandle joint, BodyHandle body, const glm::vec3& grabPoint) override;
    glm::vec3 GetDragPoint(JointHandle joint) const override;
    void DestroyJoint(JointHandle joint) override;

    /// One step of `dt` seconds; a dt that is not positive and finite does nothing.
    void Step(float dt) override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
