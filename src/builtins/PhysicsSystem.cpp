/*
 * Keeps scene components and the physics world in step. Components register through the Add
 * overloads and are held as raw pointers, so each must be removed before its memory goes.
 * FixedStep then sends animated poses and drag anchors into the world, advances it, and copies the
 * results back to the bodies that moved. Bodies under an animator are driven as one group, and
 * their grouped_ flag keeps them out of the body-by-body path.
 */
#include "builtins/PhysicsSystem.h"

#include <algorithm>

#include "builtins/Animator.h"
#include "builtins/Collider.h"
#include "builtins/DragJoint.h"
#include "builtins/Rigidbody.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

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
    // The world answers with a handle, which is matched here to its component. When the nearest
    // hit has no live entry the ray counts as a miss; nothing behind it is tried.
    for (const ColliderEntry& e : colliders_) {
        if (e.handle == hit->collider && !e.collider->IsDestroyed()) {
            return Hit{hit->point, hit->normal, hit->distance, e.collider->GetRef<Collider>()};
        }
    }
    return std::nullopt;
}

void PhysicsSystem::FixedStep(engine::Engine&, float dt) {
    if (!stepping_) {
        return;
    }
    // Groups are built before the loop over single bodies, because Build sets the grouped_ flags
    // which that loop tests.
    for (AnimatedTree& tree : trees_) {
        if (!tree.built) {
            Build(tree);
        }
    }
    // NOTE: the body's own flags go before IsDestroyed, which reads a block of its own: most
    // bodies are settled by the flags alone.
    for (Rigidbody* b : bodies_) {
        if (b->isKinematic && !b->grouped_ && !b->IsDestroyed()) {
            b->PushKinematicPose();
        }
    }
    for (const AnimatedTree& tree : trees_) {
        if (tree.group != 0) {
            PhysicsStepInput input;
            input.kind = PhysicsStepInput::Kind::GroupPose;
            input.handle = tree.group;
            tree.animator->transform().GetPositionAndRotation(input.pose.position,
                                                              input.pose.rotation);
            Apply(input);
        }
    }
    for (DragJoint* j : joints_) {
        if (!j->IsDestroyed()) {
            j->PushAnchor();
        }
    }
    // A body at rest before the step and after it (asleep, or frozen where it left the arena)
    // has not moved: its object keeps the pose it was given last.
    for (Rigidbody* b : bodies_) {
        b->restingBeforeStep_ = !b->isKinematic && !b->IsDestroyed() && IsResting(*b);
    }
    PhysicsStepInput step;
    step.dt = dt;
    Apply(step);
    for (Rigidbody* b : bodies_) {
        // Both tests are needed. A body awake before the step and asleep after it still moved
        // during the step, so its last pose is pulled; one woken by the step is pulled too.
        if (!b->isKinematic && !b->IsDestroyed() && !(b->restingBeforeStep_ && IsResting(*b))) {
            b->PullPose();
        }
    }
}

bool PhysicsSystem::IsResting(const Rigidbody& body) const {
    const platform::PhysicsWorld::BodyState state = world_.GetBodyState(body.handle());
    return state == platform::PhysicsWorld::BodyState::Asleep ||
           state == platform::PhysicsWorld::BodyState::Frozen;
}

void PhysicsSystem::Apply(const PhysicsStepInput& input) {
    // Recorded before it is applied, so the record holds inputs in the order the world receives
    // them.
    if (record_) {
        record_->push_back(input);
    }
    switch (input.kind) {
        case PhysicsStepInput::Kind::BodyPose:
            world_.SetBodyPose(input.handle, input.pose);
            break;
        case PhysicsStepInput::Kind::GroupPose:
            world_.SetGroupPose(input.handle, input.pose);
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
    // Dissolve writes to each member through its pointer, so a removed body must leave the trees
    // as well.
    for (AnimatedTree& tree : trees_) {
        std::erase(tree.members, body);
    }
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

namespace {

template <class F>
void ForEachInTree(engine::Transform& t, F&& f) {
    f(t);
    for (engine::Transform* child : t.children()) {
        ForEachInTree(*child, f);
    }
}

}  // namespace

void PhysicsSystem::Add(Animator* animator) {
    for (const AnimatedTree& tree : trees_) {
        if (tree.animator == animator) {
            return;
        }
    }
    // Only queued here, with no group yet; the next FixedStep that runs builds it.
    trees_.push_back({animator, 0, false, {}});
}

void PhysicsSystem::Remove(Animator* animator) {
    for (AnimatedTree& tree : trees_) {
        if (tree.animator == animator) {
            Dissolve(tree);
        }
    }
    std::erase_if(trees_, [animator](const AnimatedTree& t) { return t.animator == animator; });
}

void PhysicsSystem::Build(AnimatedTree& tree) {
    // Set even when no group results, so a tree without suitable bodies is not walked again on
    // every step. A body that turns kinematic later therefore does not join until the animator is
    // removed and added again.
    tree.built = true;
    std::vector<platform::PhysicsWorld::BodyHandle> handles;
    ForEachInTree(tree.animator->transform(), [&](engine::Transform& t) {
        engine::Ref<Rigidbody> rb = t.gameObject().GetComponent<Rigidbody>();
        // With nested animators, a body already grouped by a tree built earlier stays with that
        // one.
        if (rb && rb->isKinematic && rb->handle() != 0 && !rb->grouped_) {
            // Where the animation has it now, so that the group holds it there.
            rb->PushKinematicPose();
            tree.members.push_back(rb.Get());
            handles.push_back(rb->handle());
        }
    });
    platform::PhysicsWorld::Pose pose;
    tree.animator->transform().GetPositionAndRotation(pose.position, pose.rotation);
    tree.group = handles.empty() ? 0 : world_.CreateAnimatedGroup(handles, pose);
    if (tree.group == 0) {
        // Without a group the members stay unflagged, so FixedStep goes on pushing their poses one
        // by one.
        tree.members.clear();
    }
    for (Rigidbody* member : tree.members) {
        member->grouped_ = true;
    }
}

void PhysicsSystem::Dissolve(AnimatedTree& tree) {
    if (tree.group != 0) {
        world_.DestroyGroup(tree.group);
        tree.group = 0;
    }
    // Clearing the flag hands bodies that are still kinematic back to the single pose push in
    // FixedStep.
    for (Rigidbody* member : tree.members) {
        member->grouped_ = false;
    }
    tree.members.clear();
}

}  // namespace builtins
