#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/TypeRegistry.h"
#include "platform/Physics.h"

namespace builtins {

class PhysicsSystem;

/// A collision shape on its object's layer. It moves with the Rigidbody on the same object, or
/// stays fixed where its object is when there is none.
class Collider : public engine::Component {
  public:
    enum class Shape : int { Box = 0, Sphere = 1, Capsule = 2 };

    Shape shape = Shape::Box;
    /// Box size (full extents), in the object's local units.
    glm::vec3 size{1.0f};
    float radius = 0.5f;
    float height = 2.0f;
    glm::vec3 center{0.0f};

    static void Describe(engine::TypeRegistry::Builder<Collider>& t);

    platform::PhysicsWorld::ColliderHandle handle() const { return handle_; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    PhysicsSystem* system_ = nullptr;
    platform::PhysicsWorld::ColliderHandle handle_ = 0;
};

}  // namespace builtins
