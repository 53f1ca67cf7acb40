#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/FrameListener.h"
#include "engine/Ref.h"
#include "platform/Physics.h"

namespace builtins {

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

    // Registration by the components themselves.
    void Add(Rigidbody* body);
    void Remove(Rigidbody* body);
    void Add(Collider* collider, platform::PhysicsWorld::ColliderHandle handle);
    void Remove(platform::PhysicsWorld::ColliderHandle handle);
    void Add(DragJoint* joint);
    void Remove(DragJoint* joint);

  private:
    platform::PhysicsWorld& world_;
    std::vector<Rigidbody*> bodies_;
    struct ColliderEntry {
        platform::PhysicsWorld::ColliderHandle handle;
        Collider* collider;
    };
    std::vector<ColliderEntry> colliders_;
    std::vector<DragJoint*> joints_;
};

}  // namespace builtins
