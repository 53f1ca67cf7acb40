/*
 * Creates a link between two bodies once, on waking, and destroys it with the component; a
 * connectedBody set later has no effect.
 */
#include "builtins/LinkJoint.h"

#include "builtins/PhysicsSystem.h"
#include "builtins/Rigidbody.h"
#include "engine/Describe.h"
#include "engine/Engine.h"

namespace builtins {

void LinkJoint::Describe(engine::TypeRegistry::Builder<LinkJoint>& t) {
    t.Field("connectedBody", &LinkJoint::connectedBody);
}

void LinkJoint::Awake() {
    auto* system = engine().services().Get<PhysicsSystem>();
    engine::Ref<Rigidbody> own = gameObject().GetComponent<Rigidbody>();
    if (!system || !own || !connectedBody) {
        return;
    }
    // Either Rigidbody may not have woken yet, so both bodies are made on demand; a handle of 0
    // means no link.
    const auto a = own->EnsureBody();
    const auto b = connectedBody->EnsureBody();
    if (a && b) {
        world_ = &system->world();
        joint_ = world_->CreateLink(a, b, transform().position());
    }
}

void LinkJoint::OnDestroy() {
    if (world_ && joint_) {
        world_->DestroyJoint(joint_);
        joint_ = 0;
    }
}

}  // namespace builtins
