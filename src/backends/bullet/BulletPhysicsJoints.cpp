/*
 * Two kinds of joint share one table here. Links hold two bodies together at a pivot. Drag joints
 * pull a grabbed point of one body towards an anchor in the world, and they live on while holding
 * nothing. A drag joint is created, then connected to a body, steered by its anchor and at last
 * destroyed. Points are kept in the frame of the body's centre, taken from the implementation's
 * Frame so that members of an animated group work too. A failed creation returns 0.
 */
#include "backends/bullet/BulletPhysicsWorld.h"

#include <algorithm>

#include "backends/bullet/BulletMath.h"
#include "backends/bullet/BulletWorldImpl.h"

namespace platform {

namespace {
using namespace bullet;
}  // namespace

// The pivot is given in world space and stored once in each body's frame, so the bodies keep the
// relative position they have at this moment.
PhysicsWorld::JointHandle BulletPhysicsWorld::CreateLink(BodyHandle a, BodyHandle b,
                                                         const glm::vec3& worldPivot) {
    Impl::Body* bodyA = impl_->FindBody(a);
    Impl::Body* bodyB = impl_->FindBody(b);
    if (bodyA == nullptr || bodyB == nullptr || a == b || !IsFinite(worldPivot)) {
        return 0;
    }
    btRigidBody& rigidA = *bodyA->rigid;
    btRigidBody& rigidB = *bodyB->rigid;
    const btVector3 pivot = ToBt(worldPivot);
    Impl::Joint joint;
    joint.a = a;
    joint.b = b;
    joint.constraint =
        std::make_unique<PointConstraint>(rigidA, rigidB, impl_->Frame(*bodyA).inverse() * pivot,
                                          impl_->Frame(*bodyB).inverse() * pivot);
    // A grouped body's own rigid body is out of the world, so the constraint waits with it;
    // SyncLinks adds it once both bodies are ungrouped.
    joint.inWorld = bodyA->group == 0 && bodyB->group == 0;
    impl_->charactersStale = true;
    if (joint.inWorld) {
        impl_->world.addConstraint(joint.constraint.get(), true);
    }
    rigidA.activate(true);
    rigidB.activate(true);
    const JointHandle id = Take(impl_->nextJoint);
    impl_->joints.emplace(id, std::move(joint));
    return id;
}

// No body is touched yet. Settings are brought into range once, so later code uses them unchecked:
// a tau of 1.7 becomes 1, and one that is not a number becomes 0.3.
PhysicsWorld::JointHandle BulletPhysicsWorld::CreateDragJoint(const JointSettings& settings,
                                                              const glm::vec3& anchor) {
    if (!IsFinite(anchor)) {
        return 0;
    }
    Impl::Joint joint;
    joint.drag = true;
    joint.settings = settings;
    joint.settings.spring = std::max(Sanitised(settings.spring, 0.0f), 0.0f);
    joint.settings.damper = std::max(Sanitised(settings.damper, 0.0f), 0.0f);
    joint.settings.tau = std::clamp(Sanitised(settings.tau, 0.3f), 0.0f, 1.0f);
    joint.settings.damping = std::clamp(Sanitised(settings.damping, 1.0f), 0.0f, 1.0f);
    joint.settings.impulseClamp = std::max(Sanitised(settings.impulseClamp, 0.0f), 0.0f);
    joint.settings.heldLinearDamping =
        std::clamp(Sanitised(settings.heldLinearDamping, 0.0f), 0.0f, 1.0f);
    joint.settings.heldAngularDamping =
        std::clamp(Sanitised(settings.heldAngularDamping, 0.0f), 0.0f, 1.0f);
    joint.anchor = ToBt(anchor);
    const JointHandle id = Take(impl_->nextJoint);
    impl_->joints.emplace(id, std::move(joint));
    return id;
}

void BulletPhysicsWorld::SetDragAnchor(JointHandle id, const glm::vec3& anchor) {
    Impl::Joint* joint = Find(impl_->joints, id);
    if (joint == nullptr || !joint->drag || !IsFinite(anchor)) {
        return;
    }
    joint->anchor = ToBt(anchor);
    // The anchor body stands at the identity pose, so a world position serves as pivot B as it is.
    // A spring joint has no constraint and reads the stored anchor at the next step.
    if (joint->constraint) {
        joint->constraint->setPivotB(joint->anchor);
    }
}

void BulletPhysicsWorld::ConnectDragJoint(JointHandle id, BodyHandle bodyId,
                                          const glm::vec3& grabPoint) {
    Impl::Joint* joint = Find(impl_->joints, id);
    if (joint == nullptr || !joint->drag) {
        return;
    }
    // Letting go comes first, so connecting to an unknown body, or with a bad grab point, just
    // releases what was held. It also gives a body held before its own damping back, ahead of the
    // reading below.
    impl_->Disconnect(*joint);
    Impl::Body* body = impl_->FindBody(bodyId);
    if (body == nullptr || !IsFinite(grabPoint)) {
        return;
    }
    // A frozen character caught again is simulated again.
    impl_->SetFrozen(bodyId, false);
    btRigidBody& rigid = *body->rigid;
    joint->body = bodyId;
    joint->grabInBody = impl_->Frame(*body).inverse() * ToBt(grabPoint);
    const JointSettings& settings = joint->settings;
    if (settings.kind == JointKind::PointToPoint) {
        joint->constraint = std::make_unique<PointConstraint>(rigid, *impl_->anchorBody,
                                                              joint->grabInBody, joint->anchor);
        PointConstraint& hold = *joint->constraint;
        // The solver takes the share of the error corrected per step from the constraint's
        // own ERP; the setting's tau alone is read only by Bullet's obsolete solver path.
        hold.m_setting.m_tau = settings.tau;
        hold.setParam(BT_CONSTRAINT_ERP, settings.tau);
        hold.m_setting.m_damping = settings.damping;
        hold.m_setting.m_impulseClamp = settings.impulseClamp;
        impl_->world.addConstraint(&hold, false);
    }
    joint->ownLinearDamping = rigid.getLinearDamping();
    joint->ownAngularDamping = rigid.getAngularDamping();
    // Holding can only raise the damping: with 0.5 of its own and 0.2 for holding, the body keeps
    // 0.5.
    rigid.setDamping(std::max(joint->ownLinearDamping, settings.heldLinearDamping),
                     std::max(joint->ownAngularDamping, settings.heldAngularDamping));
    if (!body->kinematic) {
        rigid.forceActivationState(DISABLE_DEACTIVATION);
    }
    rigid.activate(true);
}

// The answer is the grabbed point in the world, the anchor while nothing is held, and zero for an
// id that is no drag joint.
glm::vec3 BulletPhysicsWorld::GetDragPoint(JointHandle id) const {
    const Impl::Joint* joint = Find(impl_->joints, id);
    if (joint == nullptr || !joint->drag) {
        return glm::vec3(0.0f);
    }
    const Impl::Body* body = impl_->FindBody(joint->body);
    if (body == nullptr) {
        return ToGlm(joint->anchor);
    }
    return ToGlm(impl_->Frame(*body) * joint->grabInBody);
}

void BulletPhysicsWorld::DestroyJoint(JointHandle id) {
    Impl::Joint* joint = Find(impl_->joints, id);
    if (joint == nullptr) {
        return;
    }
    if (joint->drag) {
        impl_->Disconnect(*joint);
    } else {
        if (joint->inWorld) {
            impl_->world.removeConstraint(joint->constraint.get());
        }
        // Without this link a character may fall into two that should collide, so the marks are
        // worked out again at the next step.
        impl_->charactersStale = true;
        if (Impl::Body* a = impl_->FindBody(joint->a)) {
            a->rigid->activate(true);
        }
        if (Impl::Body* b = impl_->FindBody(joint->b)) {
            b->rigid->activate(true);
        }
    }
    impl_->joints.erase(id);
}

}  // namespace platform
