#pragma once

#include <functional>
#include <memory>

#include "platform/Physics.h"

namespace app {

/// A physics world made on its first use: every call goes to the world `make` returns (never
/// null), which is called once, at the first call that adds to the world or asks about what it
/// holds. Until then the world is empty: a step moves nothing and a ray meets nothing, so
/// neither makes it. So a run whose frames so far placed no body or collider (the splash, a run
/// of one frame) has made none, nor loaded what makes it. Main thread only.
class LazyPhysicsWorld final : public platform::PhysicsWorld {
  public:
    using Make = std::function<std::unique_ptr<platform::PhysicsWorld>()>;
    explicit LazyPhysicsWorld(Make make) : make_(std::move(make)) {}

    /// Whether the world has been made.
    bool made() const { return world_ != nullptr; }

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
    void Step(float dt) override;

  private:
    platform::PhysicsWorld& World() const;

    Make make_;
    mutable std::unique_ptr<platform::PhysicsWorld> world_;
};

}  // namespace app
