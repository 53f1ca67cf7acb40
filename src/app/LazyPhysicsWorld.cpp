/*
 * Passes physics calls on to an inner world that is built on demand. World() is the gate: it
 * builds the world if needed and returns it, and the forwarding methods go through it, queries
 * included. Raycast and Step look at world_ themselves instead, because an empty world already has
 * an answer for them. Handles are those of the inner world, handed through unchanged in both
 * directions.
 */
#include "app/LazyPhysicsWorld.h"

namespace app {

using platform::PhysicsWorld;

// Const because the const queries need it too; world_ is mutable for that reason. The result of
// make_ is dereferenced without a check, so it must not be null. If make_ throws, world_ stays
// empty and the next call tries again. Once made, the world is not replaced, so the reference
// holds as long as this object.
PhysicsWorld& LazyPhysicsWorld::World() const {
    if (!world_) {
        world_ = make_();
    }
    return *world_;
}

PhysicsWorld::BodyHandle LazyPhysicsWorld::CreateBody(const BodySettings& settings,
                                                      const Pose& pose) {
    return World().CreateBody(settings, pose);
}

void LazyPhysicsWorld::DestroyBody(BodyHandle body) {
    World().DestroyBody(body);
}

PhysicsWorld::Pose LazyPhysicsWorld::GetBodyPose(BodyHandle body) const {
    return World().GetBodyPose(body);
}

void LazyPhysicsWorld::SetBodyPose(BodyHandle body, const Pose& pose) {
    World().SetBodyPose(body, pose);
}

void LazyPhysicsWorld::SetKinematic(BodyHandle body, bool kinematic) {
    World().SetKinematic(body, kinematic);
}

float LazyPhysicsWorld::GetMass(BodyHandle body) const {
    return World().GetMass(body);
}

PhysicsWorld::BodyState LazyPhysicsWorld::GetBodyState(BodyHandle body) const {
    return World().GetBodyState(body);
}

glm::vec3 LazyPhysicsWorld::GetVelocity(BodyHandle body) const {
    return World().GetVelocity(body);
}

void LazyPhysicsWorld::SetVelocity(BodyHandle body, const glm::vec3& velocity) {
    World().SetVelocity(body, velocity);
}

void LazyPhysicsWorld::ApplyImpulse(BodyHandle body, const glm::vec3& impulse) {
    World().ApplyImpulse(body, impulse);
}

// A collider makes the world even when no body was created before it.
PhysicsWorld::ColliderHandle LazyPhysicsWorld::CreateCollider(const Shape& shape, int layer,
                                                              BodyHandle body,
                                                              const Pose& staticPose) {
    return World().CreateCollider(shape, layer, body, staticPose);
}

void LazyPhysicsWorld::DestroyCollider(ColliderHandle collider) {
    World().DestroyCollider(collider);
}

void LazyPhysicsWorld::SetStaticColliderPose(ColliderHandle collider, const Pose& pose) {
    World().SetStaticColliderPose(collider, pose);
}

PhysicsWorld::JointHandle LazyPhysicsWorld::CreateLink(BodyHandle a, BodyHandle b,
                                                       const glm::vec3& worldPivot) {
    return World().CreateLink(a, b, worldPivot);
}

std::optional<PhysicsWorld::RaycastHit> LazyPhysicsWorld::Raycast(const glm::vec3& origin,
                                                                  const glm::vec3& direction,
                                                                  float maxDistance,
                                                                  std::uint32_t layerMask) const {
    // Nor anything for a ray to meet.
    if (!world_) {
        // The same answer as a miss, so a caller cannot tell the two apart.
        return std::nullopt;
    }
    return world_->Raycast(origin, direction, maxDistance, layerMask);
}

PhysicsWorld::GroupHandle LazyPhysicsWorld::CreateAnimatedGroup(
    const std::vector<BodyHandle>& bodies, const Pose& pose) {
    return World().CreateAnimatedGroup(bodies, pose);
}

void LazyPhysicsWorld::SetGroupPose(GroupHandle group, const Pose& pose) {
    World().SetGroupPose(group, pose);
}

void LazyPhysicsWorld::DestroyGroup(GroupHandle group) {
    World().DestroyGroup(group);
}

// Makes the world even with no body in it yet: the body is passed later, to ConnectDragJoint.
PhysicsWorld::JointHandle LazyPhysicsWorld::CreateDragJoint(const JointSettings& settings,
                                                            const glm::vec3& anchor) {
    return World().CreateDragJoint(settings, anchor);
}

void LazyPhysicsWorld::SetDragAnchor(JointHandle joint, const glm::vec3& anchor) {
    World().SetDragAnchor(joint, anchor);
}

void LazyPhysicsWorld::ConnectDragJoint(JointHandle joint, BodyHandle body,
                                        const glm::vec3& grabPoint) {
    World().ConnectDragJoint(joint, body, grabPoint);
}

glm::vec3 LazyPhysicsWorld::GetDragPoint(JointHandle joint) const {
    return World().GetDragPoint(joint);
}

void LazyPhysicsWorld::DestroyJoint(JointHandle joint) {
    World().DestroyJoint(joint);
}

void LazyPhysicsWorld::Step(float dt) {
    // A world not made yet holds nothing to step.
    if (world_) {
        // Time that passes before the world is made is dropped, not saved up: after ten early
        // steps, the first step of a new world still gets just its own dt.
        world_->Step(dt);
    }
}

}  // namespace app
