/*
 * Holds a drag joint in the physics world whose anchor follows this object. Awake creates the
 * joint unconnected, SetConnectedBody ties a body to it or frees it, and before each step the
 * PhysicsSystem calls PushAnchor to send the anchor's new position. The body is kept both as a Ref
 * and as a handle, so its destruction shows as an empty Ref beside a handle still set.
 */
#include "builtins/DragJoint.h"

#include "builtins/PhysicsSystem.h"
#include "builtins/Rigidbody.h"
#include "engine/Describe.h"
#include "engine/Engine.h"

namespace builtins {

void DragJoint::Describe(engine::TypeRegistry::Builder<DragJoint>& t) {
    t.Field("kind", &DragJoint::kind)
        .Field("spring", &DragJoint::spring)
        .Field("damper", &DragJoint::damper)
        .Field("tau", &DragJoint::tau)
        .Field("damping", &DragJoint::damping)
        .Field("impulseClamp", &DragJoint::impulseClamp)
        .Field("heldDrag", &DragJoint::heldDrag)
        .Field("heldAngularDrag", &DragJoint::heldAngularDrag);
}

void DragJoint::Awake() {
    system_ = engine().services().Get<PhysicsSystem>();
    if (!system_) {
        return;
    }
    platform::PhysicsWorld::JointSettings settings;
    // Any value other than 1 gives a spring.
    settings.kind = kind == 1 ? platform::PhysicsWorld::JointKind::PointToPoint
                              : platform::PhysicsWorld::JointKind::Spring;
    settings.spring = spring;
    settings.damper = damper;
    settings.tau = tau;
    settings.damping = damping;
    settings.impulseClamp = impulseClamp;
    settings.heldLinearDamping = heldDrag;
    settings.heldAngularDamping = heldAngularDrag;
    joint_ = system_->world().CreateDragJoint(settings, transform().position());
    system_->Add(this);
}

void DragJoint::SetConnectedBody(const engine::Ref<Rigidbody>& body) {
    // Kept even without a joint, so connectedBody() returns what was set though nothing is pulled.
    connected_ = body;
    if (!system_ || !joint_) {
        return;
    }
    const platform::PhysicsWorld::BodyHandle handle = body ? body->EnsureBody() : 0;
    connectedHandle_ = handle;
    // The anchor moves first: the object may have jumped to the grab point since the last step,
    // and the joint would still hold the older position.
    system_->world().SetDragAnchor(joint_, transform().position());
    system_->world().ConnectDragJoint(joint_, handle, transform().position());
}

glm::vec3 DragJoint::CaughtPoint() const {
    if (!system_ || !joint_ || !connectedHandle_ || !connected_) {
        return transform().position();
    }
    return system_->world().GetDragPoint(joint_);
}

void DragJoint::PushAnchor() {
    if (connectedHandle_ && !connected_) {
        // The connected body was destroyed while held.
        system_->world().ConnectDragJoint(joint_, 0, transform().position());
        connectedHandle_ = 0;
    }
    PhysicsStepInput input;
    input.kind = PhysicsStepInput::Kind::Anchor;
    input.handle = joint_;
    input.pose.position = transform().position();
    system_->Apply(input);
}

void DragJoint::OnDestroy() {
    if (system_ && joint_) {
        // Off the step list first, so that no step pushes an anchor for a destroyed joint.
        system_->Remove(this);
        system_->world().DestroyJoint(joint_);
        joint_ = 0;
    }
}

}  // namespace builtins
