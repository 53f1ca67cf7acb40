#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

/// The 3D physics world: colliders on 32 layers, rigid bodies, ray casts and the drag joint.
/// Main thread only; the engine steps it at a fixed rate (FrameListener::FixedStep) and the
/// physics components write body poses back to their objects after each step. Handles are
/// plain numbers, 0 meaning none; a handle that no longer names anything is ignored.
class PhysicsWorld {
  public:
    using BodyHandle = std::uint32_t;
    using ColliderHandle = std::uint32_t;
    using JointHandle = std::uint32_t;
    using GroupHandle = std::uint32_t;

    enum class ShapeKind { Box, Sphere, Capsule };
    struct Shape {
        ShapeKind kind = ShapeKind::Box;
        glm::vec3 halfExtents{0.5f};  // Box
        float radius = 0.5f;          // Sphere, Capsule
        float height = 2.0f;          // Capsule, along its local Y, caps included
        glm::vec3 center{0.0f};       // offset from the owner's origin, owner space
    };
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    struct BodySettings {
        float mass = 1.0f;
        float linearDamping = 0.0f;
        float angularDamping = 0.05f;
        /// Kinematic bodies follow their pose as set (an animation drives them) and are not
        /// moved by the simulation.
        bool kinematic = false;
        bool useGravity = true;
    };
    struct RaycastHit {
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};
        float distance = 0.0f;
        ColliderHandle collider = 0;
    };
    enum class JointKind { Spring, PointToPoint };
    struct JointSettings {
        JointKind kind = JointKind::Spring;
        /// Spring stiffness (N/m) and damping of a spring joint.
        float spring = 50.0f;
        float damper = 5.0f;
        /// Point-to-point joint: the share of the grab point's distance from the anchor that
        /// each step corrects (0..1), how much of the grab point's velocity relative to the
        /// anchor each step cancels (0..1), and the largest impulse per step and axis (N s;
        /// 0: no limit).
        float tau = 0.3f;
        float damping = 1.0f;
        float impulseClamp = 0.0f;
        /// Damping of the connected body while held, at least its own (each 0..1); it gets its
        /// own back when let go.
        float heldLinearDamping = 0.0f;
        float heldAngularDamping = 0.0f;
    };

    virtual ~PhysicsWorld() = default;

    virtual BodyHandle CreateBody(const BodySettings& settings, const Pose& pose) = 0;
    virtual void DestroyBody(BodyHandle body) = 0;
    virtual Pose GetBodyPose(BodyHandle body) const = 0;
    /// Moves the body at once (a teleport), keeping its velocity.
    virtual void SetBodyPose(BodyHandle body, const Pose& pose) = 0;
    virtual void SetKinematic(BodyHandle body, bool kinematic) = 0;
    virtual float GetMass(BodyHandle body) const = 0;
    /// What the simulation does with a body: moved by its pose (kinematic), simulated, resting
    /// (asleep until something wakes it), or frozen where it left the arena (no longer
    /// simulated, still met by others and by ray casts; a grab or a new pose thaws it).
    enum class BodyState { None, Animated, Awake, Asleep, Frozen };
    virtual BodyState GetBodyState(BodyHandle body) const = 0;
    virtual glm::vec3 GetVelocity(BodyHandle body) const = 0;
    virtual void SetVelocity(BodyHandle body, const glm::vec3& velocity) = 0;
    /// An instant change of momentum: the velocity changes by impulse / mass.
    virtual void ApplyImpulse(BodyHandle body, const glm::vec3& impulse) = 0;

    /// A collider on `layer` (0..31), moving with `body`, or fixed at `staticPose` when body is 0.
    virtual ColliderHandle CreateCollider(const Shape& shape, int layer, BodyHandle body,
                                          const Pose& staticPose) = 0;
    virtual void DestroyCollider(ColliderHandle collider) = 0;
    virtual void SetStaticColliderPose(ColliderHandle collider, const Pose& pose) = 0;

    /// Joins two bodies at a world point, as the parts of one character are joined.
    virtual JointHandle CreateLink(BodyHandle a, BodyHandle b, const glm::vec3& worldPivot) = 0;

    /// The nearest collider on a layer of `layerMask` that the ray from `origin` along the unit
    /// vector `direction` meets within `maxDistance`.
    virtual std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance, std::uint32_t layerMask) const = 0;

    /// Moves the kinematic `bodies` as one animated body placed at `pose`, as an animation moves
    /// the parts of a character together: each keeps its pose relative to the group, ray casts
    /// still meet each collider, and the world steps one body where it stepped many. Bodies
    /// that are unknown, dynamic or already grouped stay out; 0 when none joins. Making a
    /// member dynamic or destroying it takes it out of the group. A member's links rest while
    /// it is grouped and hold again once both their bodies are on their own.
    virtual GroupHandle CreateAnimatedGroup(const std::vector<BodyHandle>& bodies,
                                            const Pose& pose) = 0;
    virtual void SetGroupPose(GroupHandle group, const Pose& pose) = 0;
    /// Every member goes back to being a kinematic body of its own, where the group held it.
    virtual void DestroyGroup(GroupHandle group) = 0;

    /// A drag anchor at a world point; it pulls its connected body toward the anchor.
    virtual JointHandle CreateDragJoint(const JointSettings& settings, const glm::vec3& anchor) = 0;
    virtual void SetDragAnchor(JointHandle joint, const glm::vec3& anchor) = 0;
    /// Connects `body` at the world point `grabPoint` (on its surface); body 0 disconnects.
    virtual void ConnectDragJoint(JointHandle joint, BodyHandle body,
                                  const glm::vec3& grabPoint) = 0;
    /// Where the grab point on the connected body is now, in world space; the anchor when
    /// nothing is connected.
    virtual glm::vec3 GetDragPoint(JointHandle joint) const = 0;
    virtual void DestroyJoint(JointHandle joint) = 0;

    /// Advances the simulation by `dt` seconds.
    virtual void Step(float dt) = 0;
};

}  // namespace platform
