#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"
#include "platform/Physics.h"

namespace builtins {

class Rigidbody;

/// Joins this object's Rigidbody to `connectedBody` at this object's position, as the parts of
/// a character are joined.
class LinkJoint : public engine::Component {
  public:
    engine::Ref<Rigidbody> connectedBody;

    static void Describe(engine::TypeRegistry::Builder<LinkJoint>& t);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    platform::PhysicsWorld::JointHandle joint_ = 0;
    platform::PhysicsWorld* world_ = nullptr;
};

}  // namespace builtins
