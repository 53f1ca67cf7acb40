/*
 * Lets a set of kinematic bodies move as one rigid body. Creating a group takes its members out of
 * the world as separate bodies and records where each sits relative to the group; from then on
 * SetGroupPose moves only the group's body. Destroying it releases the members first, then removes
 * and frees that body. Handle 0 stands for no group, both as a result and in a body's own field.
 */
#include "backends/bullet/BulletPhysicsWorld.h"

#include <algorithm>

#include "backends/bullet/BulletMath.h"
#include "backends/bullet/BulletWorldImpl.h"

namespace platform {

namespace {
using namespace bullet;
}  // namespace

PhysicsWorld::GroupHandle BulletPhysicsWorld::CreateAnimatedGroup(
    const std::vector<BodyHandle>& members, const Pose& pose) {
    const std::optional<btTransform> frame = ToTransform(pose);
    if (!frame) {
        return 0;
    }
    std::vector<BodyHandle> joining;
    for (BodyHandle id : members) {
        // Unknown handles, bodies that are not kinematic, members of another group and repeats are
        // passed over; if none is left, no group is made.
        const Impl::Body* body = impl_->FindBody(id);
        if (body != nullptr && body->kinematic && body->group == 0 &&
            std::find(joining.begin(), joining.end(), id) == joining.end()) {
            joining.push_back(id);
        }
    }
    if (joining.empty()) {
        return 0;
    }
    const GroupHandle id = Take(impl_->nextGroup);
    Impl::AnimatedGroup& group = impl_->groups[id];
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
    group.rigid = std::make_unique<btRigidBody>(info);
    group.rigid->setCollisionFlags(group.rigid->getCollisionFlags() |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
    group.rigid->setWorldTransform(*frame);
    // Bullet derives a kinematic body's velocity from the difference between this transform and
    // the world transform, so equal ones make the group start at rest.
    group.rigid->setInterpolationWorldTransform(*frame);
    const btTransform toGroup = frame->inverse();
    for (BodyHandle member : joining) {
        Impl::Body& body = impl_->bodies.at(member);
        btRigidBody& rigid = *body.rigid;
        // The member's pose in the group's frame: without rotation, a group at x = 10 and a member
        // at x = 12 give x = 2.
        body.inGroup = toGroup * rigid.getWorldTransform();
        // A body has a broadphase handle only while it is in a world.
        if (rigid.getBroadphaseHandle() != nullptr) {
            impl_->world.removeRigidBody(&rigid);
        }
        body.group = id;
        group.members.push_back(member);
    }
    impl_->RebuildGroup(id);
    impl_->SyncLinks();
    return id;
}

void BulletPhysicsWorld::SetGroupPose(GroupHandle id, const Pose& pose) {
    Impl::AnimatedGroup* group = Find(impl_->groups, id);
    const std::optional<btTransform> frame = ToTransform(pose);
    if (group == nullptr || !frame) {
        return;
    }
    // As for a kinematic body: the step derives the group's velocity from the move.
    group->rigid->setWorldTransform(*frame);
    impl_->aabbsStale = true;
}

void BulletPhysicsWorld::DestroyGroup(GroupHandle id) {
    Impl::AnimatedGroup* group = Find(impl_->groups, id);
    if (group == nullptr) {
        return;
    }
    // The members leave together: the group's compound is not rebuilt for each one.
    const std::vector<BodyHandle> members = group->members;
    // The loop walks a copy of the member list, so it does not depend on what Release does to the
    // group's own.
    for (BodyHandle member : members) {
        if (Impl::Body* body = impl_->FindBody(member)) {
            impl_->Release(*body, member);
        }
    }
    // The world holds a bare pointer to the body, so it must let go before the erase destroys it.
    impl_->world.removeRigidBody(group->rigid.get());
    impl_->groups.erase(id);
    impl_->SyncLinks();
    impl_->ResetWhenEmpty();
}

}  // namespace platform
