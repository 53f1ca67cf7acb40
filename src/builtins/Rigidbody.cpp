/*
 * Ties a scene object to a body in the physics world. EnsureBody creates the body on first need,
 * from Awake or sooner from a joint or collider, and a handle of 0 means there is none. While
 * kinematic, the object's pose is pushed to the body; while dynamic, the body's pose is pulled
 * into the object after each step. Mass, damping and gravity are read at creation only.
 */
#include "builtins/Rigidbody.h"

#include "builtins/PhysicsSystem.h"
#include "engine/Describe.h"
#include "engine/Engine.h"

namespace builtins {

void Rigidbody::Describe(engine::TypeRegistry::Builder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity);
}

void Rigidbody::Awake() {
    EnsureBody();
}

platform::PhysicsWorld::BodyHandle Rigidbody::EnsureBody() {
    // Repeated calls return the same handle, and a destroyed component makes no new body.
    if (body_ != 0 || IsDestroyed()) {
        return body_;
    }
    system_ = engine().services().Get<PhysicsSystem>();
    if (!system_) {
        return 0;
    }
    platform::PhysicsWorld::BodySettings settings;
    // A mass of 0 or less becomes 1.
    settings.mass = mass > 0.0f ? mass : 1.0f;
    settings.linearDamping = drag;
    settings.angularDamping = angularDrag;
    settings.kinematic = isKinematic;
    settings.useGravity = useGravity;
    body_ = system_->world().CreateBody(settings, {transform().position(), transform().rotation()});
    system_->Add(this);
    return body_;
}

void Rigidbody::OnDestroy() {
    if (system_ && body_) {
        // The system drops the pointer before the body goes, so no step reaches for either.
        system_->Remove(this);
        system_->world().DestroyBody(body_);
        body_ = 0;
    }
}

glm::vec3 Rigidbody::position() const {
    // Between steps a moved object and its body can differ; the body's pose wins here.
    return (system_ && body_) ? system_->world().GetBodyPose(body_).position
                              : transform().position();
}

glm::vec3 Rigidbody::velocity() const {
    return (system_ && body_) ? system_->world().GetVelocity(body_) : glm::vec3(0.0f);
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (system_ && body_) {
        system_->world().SetVelocity(body_, v);
    }
}

void Rigidbody::AddImpulse(const glm::vec3& impulse) {
    if (system_ && body_) {
        system_->world().ApplyImpulse(body_, impulse);
    }
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == isKinematic) {
        return;
    }
    isKinematic = kinematic;
    // The world takes a body made dynamic out of its group.
    grouped_ = grouped_ && kinematic;
    // Without a body only the flag changes, and EnsureBody passes it on later.
    if (system_ && body_) {
        if (kinematic) {
            // The object's pose goes in before the switch, so that the body is held where the
            // scene has it.
            PushKinematicPose();
        }
        system_->world().SetKinematic(body_, kinematic);
    }
}

// Needs system_ and body_ set, as they are for each body in the system's list.
void Rigidbody::PushKinematicPose() {
    PhysicsStepInput input;
    input.kind = PhysicsStepInput::Kind::BodyPose;
    input.handle = body_;
    transform().GetPositionAndRotation(input.pose.position, input.pose.rotation);
    system_->Apply(input);
}

void Rigidbody::PullPose() {
    const platform::PhysicsWorld::Pose pose = system_->world().GetBodyPose(body_);
    transform().SetPositionAndRotation(pose.position, pose.rotation);
}

}  // namespace builtins
