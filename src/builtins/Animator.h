#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/Component.h"
#include "engine/TypeRegistry.h"

namespace builtins {

/// A character's idle animation. While enabled it sways its own object, and with it the parts
/// of its tree, keeping their Rigidbodies kinematic and moved by the physics world as one
/// animated group; once disabled the bodies are left to physics where they are.
class Animator : public engine::Component {
  public:
    /// Sway amplitude, degrees, and its frequency, cycles per second.
    float swayDegrees = 6.0f;
    float swaySpeed = 0.8f;

    static void Describe(engine::TypeRegistry::Builder<Animator>& t);

  protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

  private:
    void SetBodiesKinematic(bool kinematic);
    float phase_ = 0.0f;
    bool baseTaken_ = false;
    glm::quat baseRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace builtins
