#include "builtins/PhysicsSystem.h"

#include <algorithm>

#include "builtins/Collider.h"
#include "builtins/DragJoint.h"
#include "builtins/Rigidbody.h"

namespace builtins {

PhysicsSystem::PhysicsSystem(platform::PhysicsWorld& world) : world_(world) {
    bodies_.reserve(64);
    colliders_.reserve(128);
}

std::optional<PhysicsSystem::Hit> PhysicsSystem::Raycast(const glm::vec3& origin,
                                                         const glm::vec3& direction,
                                                         float maxDistance,
                                                         std::uint32_t layerMask) const {
    const auto hit = world_.Raycast(origin, direction, maxDistance, layerMask);
    if (!hit) {
        return std::nullopt;
    }
    for (const ColliderEntry& e : colliders_) {
        if (e.handle == hit->collider && !e.collider->IsDestroyed()) {
            return Hit{hit->point, hit->normal, hit->distance, e.collider->GetRef<Collider>()};
        }
    }
    return std::nullopt;
}

void PhysicsSystem::FixedStep(engine::Engine&, float dt) {
    for (Rigidbody* b : bodies_) {
        if (!b->IsDestroyed() && b->isKinematic) {
            b->PushKinematicPose();
        }
    }
    for (DragJoint* j : joints_) {
        if (!j->IsDestroyed()) {
            j->PushAnchor();
        }
    }
    PhysicsStepInput step;
    step.dt = dt;
    Apply(step);
    for (Rigidbody* b : bodies_) {
        if (!b->IsDestroyed() && !b->isKinematic) {
            b->PullPose();
        }
    }
}

void PhysicsSystem::Apply(const PhysicsStepInput& input) {
    if (record_) {
        record_->push_back(input);
    }
    switch (input.kind) {
        case PhysicsStepInput::Kind::BodyPose:
            world_.SetBodyPose(input.handle, input.pose);
            break;
        case PhysicsStepInput::Kind::Anchor:
            world_.SetDragAnchor(input.handle, input.pose.position);
            break;
        case PhysicsStepInput::Kind::Step:
            world_.Step(input.dt);
            break;
    }
}

void PhysicsSystem::Add(Rigidbody* body) {
    bodies_.push_back(body);
}
void PhysicsSystem::Remove(Rigidbody* body) {
    std::erase(bodies_, body);
}
void PhysicsSystem::Add(Collider* collider, platform::PhysicsWorld::ColliderHandle handle) {
    colliders_.push_back({handle, collider});
}
void PhysicsSystem::Remove(platform::PhysicsWorld::ColliderHandle handle) {
    std::erase_if(colliders_, [handle](const ColliderEntry& e) { return e.handle == handle; });
}
void PhysicsSystem::Add(DragJoint* joint) {
    joints_.push_back(joint);
}
void PhysicsSystem::Remove(DragJoint* joint) {
    std::erase(joints_, joint);
}

}  // namespace builtins
