#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "builtins/PhysicsStepInput.h"
#include "engine/FrameListener.h"
#include "engine/Ref.h"
#include "platform/Physics.h"

namespace builtins {

class Animator;
class Collider;
class DragJoint;
class Rigidbody;

/// The scene's side of the physics world: it keeps the bodies, colliders and joints of live
/// components, steps the world at the engine's fixed rate and writes body poses back to their
/// objects. Registered as a service (found by the physics components) and as a frame listener.
/// Main thread only.
class PhysicsSystem final : public engine::FrameListener {
  public:
    /// `world` outlives the system.
    explicit PhysicsSystem(platform::PhysicsWorld& world);

    platform::PhysicsWorld& world() { return world_; }

    struct Hit {
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};
        float distance = 0.0f;
        engine::Ref<Collider> collider;
    };
    /// The nearest live collider on a layer of `layerMask` along the ray (unit `direction`)
    /// within `maxDistance`.
    std::optional<Hit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                               float maxDistance, std::uint32_t layerMask) const;

    void FixedStep(engine::Engine& engine, float dt) override;

    /// While off, the fixed steps leave the world alone: nothing is pushed to it, it is not
    /// stepped and no pose comes back, so the bodies stand where the last step left them. Calls
    /// of the components (Apply, poses, impulses, ray casts) still reach the world. On by
    /// default; a run that draws nothing turns it off for what nobody looks at.
    void SetStepping(bool stepping) { stepping_ = stepping; }
    bool stepping() const { return stepping_; }

    /// Appends every input of the coming steps to `record` (none stops); `record` outlives the
    /// recording.
    void Record(std::vector<PhysicsStepInput>* record) { record_ = record; }
    /// Hands the world one input as a step does (a Step input steps it), recording it if asked;
    /// the physics components give theirs through here.
    void Apply(const PhysicsStepInput& input);

    // Registration by the components themselves.
    void Add(Rigidbody* body);
    void Remove(Rigidbody* body);
    void Add(Collider* collider, platform::PhysicsWorld::ColliderHandle handle);
    void Remove(platform::PhysicsWorld::ColliderHandle handle);
    void Add(DragJoint* joint);
    void Remove(DragJoint* joint);
    /// While added, the kinematic bodies in the animator's tree move as one animated group,
    /// posed as the animator's object from the next step on (the animation moves that object
    /// only); removing it gives each body back to itself.
    void Add(Animator* animator);
    void Remove(Animator* animator);

  private:
    platform::PhysicsWorld& world_;
    std::vector<Rigidbody*> bodies_;
    struct ColliderEntry {
        platform::PhysicsWorld::ColliderHandle handle;
        Collider* collider;
    };
    std::vector<ColliderEntry> colliders_;
    std::vector<DragJoint*> joints_;
    struct AnimatedTree {
        Animator* animator;
        platform::PhysicsWorld::GroupHandle group = 0;
        bool built = false;
        std::vector<Rigidbody*> members;
    };
    void Build(AnimatedTree& tree);
    /// Asleep or frozen: the step leaves it where it is.
    bool IsResting(const Rigidbody& body) const;
    void Dissolve(AnimatedTree& tree);
    std::vector<AnimatedTree> trees_;
    std::vector<PhysicsStepInput>* record_ = nullptr;
    bool stepping_ = true;
};

}  // namespace builtins
