/*
 * Bodies, colliders, ray casts and the step itself are handled here, over tables of bodies,
 * colliders and joints in the shared implementation object. Changes to a body go through Refresh,
 * which takes it out of the Bullet world and queues it; the queue is emptied before a step or a
 * ray cast, while static colliders enter at once. Other work is put off by flags for stale bounds,
 * arena and character marks. Calls with an unknown id or a number that is not finite change
 * nothing.
 */
#include "backends/bullet/BulletPhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "backends/bullet/BulletMath.h"
#include "backends/bullet/BulletWorldImpl.h"
#include "backends/bullet/LayerRayCallback.h"
#include "backends/bullet/PhysicsHeap.h"

namespace platform {

namespace {
using namespace bullet;
}  // namespace

// The library's hooks go to the pools before its first block, the world's own.
BulletPhysicsWorld::BulletPhysicsWorld()
    : impl_([] {
          PhysicsHeap::Install();
          return std::make_unique<Impl>();
      }()) {}

// The header only declares Impl, and unique_ptr needs the full type to delete it, so the
// destructor is defined here.
BulletPhysicsWorld::~BulletPhysicsWorld() = default;

// The rigid body starts with no mass and an empty compound; Refresh then gives it its real mass
// and flags and queues it for the world.
PhysicsWorld::BodyHandle BulletPhysicsWorld::CreateBody(const BodySettings& settings,
                                                        const Pose& pose) {
    const std::optional<btTransform> transform = ToTransform(pose);
    if (!transform) {
        return 0;
    }
    Impl::Body body;
    // Zero, negative and non-finite masses all become 1.
    body.mass = std::isfinite(settings.mass) && settings.mass > 0.0f ? settings.mass : 1.0f;
    body.kinematic = settings.kinematic;
    body.useGravity = settings.useGravity;
    body.compound = std::make_unique<btCompoundShape>();
    // No motion state: poses are read from the body itself, and the library would only copy
    // every moving body's transform into one each step.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, body.compound.get());
    info.m_startWorldTransform = *transform;
    info.m_linearDamping = std::clamp(Sanitised(settings.linearDamping, 0.0f), 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(Sanitised(settings.angularDamping, 0.0f), 0.0f, 1.0f);
    info.m_rollingFriction = kRollingFriction;
    info.m_spinningFriction = kRollingFriction;
    body.rigid = std::make_unique<btRigidBody>(info);

    const BodyHandle id = Take(impl_->nextBody);
    Impl::Body& stored = impl_->bodies.emplace(id, std::move(body)).first->second;
    // Refresh queues the id, not the body, so the body must already be in the map, at its final
    // address.
    impl_->Refresh(stored, id);
    return id;
}

// What refers to the body goes first: joints, then its place in the world and in its group, then
// the body, and last its colliders. An id left in the waiting queue does no harm, as EnterWaiting
// skips ids it cannot find.
void BulletPhysicsWorld::DestroyBody(BodyHandle id) {
    Impl::Body* body = impl_->FindBody(id);
    if (body == nullptr) {
        return;
    }
    for (auto it = impl_->joints.begin(); it != impl_->joints.end();) {
        Impl::Joint& joint = it->second;
        if (joint.drag && joint.body == id) {
            // The drag joint itself outlives the body and can be connected to another one.
            impl_->Disconnect(joint);
        }
        if (!joint.drag && (joint.a == id || joint.b == id)) {
            if (joint.inWorld) {
                impl_->world.removeConstraint(joint.constraint.get());
            }
            impl_->charactersStale = true;
            it = impl_->joints.erase(it);
        } else {
            ++it;
        }
    }
    // A grouped body, or one still waiting to enter, has no broadphase handle and must not be
    // removed.
    if (body->rigid->getBroadphaseHandle() != nullptr) {
        impl_->world.removeRigidBody(body->rigid.get());
    }
    if (body->group != 0) {
        // Its group lets go of its colliders before they go.
        const GroupHandle group = body->group;
        std::erase(impl_->groups.at(group).members, id);
        body->group = 0;
        impl_->RebuildGroup(group);
    }
    // The compound refers to the colliders' shapes: it goes first.
    const std::vector<ColliderHandle> owned = std::move(body->colliders);
    impl_->bodies.erase(id);
    for (ColliderHandle collider : owned) {
        impl_->colliders.erase(collider);
    }
    // Sleeping bodies may have rested on this one and would otherwise hang in the air.
    impl_->WakeAll();
    impl_->ResetWhenEmpty();
}

PhysicsWorld::Pose BulletPhysicsWorld::GetBodyPose(BodyHandle id) const {
    const Impl::Body* body = impl_->FindBody(id);
    return body == nullptr ? Pose{} : impl_->ObjectPose(*body);
}

// The given pose is that of the object's origin, while Bullet wants the centre of mass, so
// BodyFrame converts it: with the centre at (0, 1, 0), an unrotated object put at (2, 0, 0) has
// its rigid body at (2, 1, 0). A grouped, a kinematic and a dynamic body each take the move in
// their own way.
void BulletPhysicsWorld::SetBodyPose(BodyHandle id, const Pose& pose) {
    Impl::Body* body = impl_->FindBody(id);
    const std::optional<btTransform> object = ToTransform(pose);
    if (body == nullptr || !object) {
        return;
    }
    btRigidBody& rigid = *body->rigid;
    const btTransform transform = Impl::BodyFrame(*body, *object);
    if (body->group != 0) {
        // Moved within its group.
        body->inGroup =
            impl_->groups.at(body->group).rigid->getWorldTransform().inverse() * transform;
        impl_->RebuildGroup(body->group);
        return;
    }
    if (body->kinematic) {
        // The last step's pose stays as the interpolation pose: the next step derives the
        // body's velocity from the move, which is how it pushes what it meets. Animated bodies
        // move every step: their bounds are refreshed by the step, or by a ray cast before it.
        rigid.setWorldTransform(transform);
        impl_->aabbsStale = true;
    } else {
        // A body put somewhere comes back to life; the next step freezes it again if it is
        // still out of the arena.
        impl_->SetFrozen(id, false);
        // This also sets the interpolation pose and the world inertia tensor, which
        // setWorldTransform leaves alone. The body keeps its velocity.
        rigid.setCenterOfMassTransform(transform);
        rigid.activate(true);
        // A body just unfrozen is out of the world until EnterWaiting and has no bounds to refresh
        // yet.
        if (rigid.getBroadphaseHandle() != nullptr) {
            impl_->world.updateSingleAabb(&rigid);
        }
    }
}

// The body leaves its group before anything else, which writes its current pose into its own rigid
// body. It then loses all motion, and Refresh sets the mass and flags of the new state.
void BulletPhysicsWorld::SetKinematic(BodyHandle id, bool kinematic) {
    Impl::Body* body = impl_->FindBody(id);
    if (body == nullptr || body->kinematic == kinematic) {
        return;
    }
    impl_->Ungroup(*body, id);
    btRigidBody& rigid = *body->rigid;
    body->kinematic = kinematic;
    rigid.setLinearVelocity(btVector3(0, 0, 0));
    rigid.setAngularVelocity(btVector3(0, 0, 0));
    rigid.clearForces();
    // With the interpolation pose equal to the current one, the next step derives no velocity from
    // older moves.
    rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
    rigid.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rigid.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    impl_->Refresh(*body, id);
}

// The stored mass is returned, since the rigid body itself has a mass of zero while kinematic or
// frozen.
float BulletPhysicsWorld::GetMass(BodyHandle id) const {
    const Impl::Body* body = impl_->FindBody(id);
    return body == nullptr ? 0.0f : body->mass;
}

PhysicsWorld::BodyState BulletPhysicsWorld::GetBodyState(BodyHandle id) const {
    const Impl::Body* body = impl_->FindBody(id);
    if (body == nullptr) {
        return BodyState::None;
    }
    if (body->kinematic) {
        return BodyState::Animated;
    }
    if (body->frozen) {
        return BodyState::Frozen;
    }
    // Bullet's isActive is also true for a body that wants to sleep but whose neighbours still
    // move, so such a body counts as awake.
    return body->rigid->isActive() ? BodyState::Awake : BodyState::Asleep;
}

glm::vec3 BulletPhysicsWorld::GetVelocity(BodyHandle id) const {
    const Impl::Body* body = impl_->FindBody(id);
    return body == nullptr ? glm::vec3(0.0f) : ToGlm(body->rigid->getLinearVelocity());
}

void BulletPhysicsWorld::SetVelocity(BodyHandle id, const glm::vec3& velocity) {
    Impl::Body* body = impl_->FindBody(id);
    if (body == nullptr || body->kinematic || body->frozen || !IsFinite(velocity)) {
        return;
    }
    body->rigid->setLinearVelocity(ToBt(velocity));
    // A sleeping body is not moved by the step, so the new velocity would have no effect without
    // waking it.
    body->rigid->activate(true);
}

// The impulse acts at the centre of mass: it changes the velocity by impulse over mass, 6 on a
// mass of 2 giving 3 m/s, and adds no spin.
void BulletPhysicsWorld::ApplyImpulse(BodyHandle id, const glm::vec3& impulse) {
    Impl::Body* body = impl_->FindBody(id);
    if (body == nullptr || body->kinematic || body->frozen || !IsFinite(impulse)) {
        return;
    }
    body->rigid->applyCentralImpulse(ToBt(impulse));
    body->rigid->activate(true);
}

// A body id of 0 makes a static collider at staticPose; otherwise the pose is ignored and the
// collider joins the body. All checks come before an id is taken or anything is stored, so a
// refused call leaves no trace.
PhysicsWorld::ColliderHandle BulletPhysicsWorld::CreateCollider(const Shape& shape, int layer,
                                                                BodyHandle bodyId,
                                                                const Pose& staticPose) {
    Impl::Body* body = nullptr;
    std::optional<btTransform> staticTransform;
    if (bodyId != 0) {
        body = impl_->FindBody(bodyId);
        if (body == nullptr) {
            return 0;
        }
    } else {
        staticTransform = ToTransform(staticPose);
        if (!staticTransform) {
            return 0;
        }
    }
    if (!IsFinite(shape.center)) {
        return 0;
    }

    Impl::Collider collider;
    collider.body = bodyId;
    collider.layerBit = LayerBit(layer);
    collider.center = ToBt(shape.center);
    constexpr float kPi = std::numbers::pi_v<float>;
    switch (shape.kind) {
        case ShapeKind::Box: {
            const btVector3 half(Size(shape.halfExtents.x), Size(shape.halfExtents.y),
                                 Size(shape.halfExtents.z));
            auto box = std::make_unique<btBoxShape>(half);
            // NOTE: Bullet keeps the margin inside the box; a margin above a fifth of the
            // smallest half extent would round a thin box off.
            box->setMargin(std::min(kDefaultBoxMargin, 0.2f * half[half.minAxis()]));
            // Volumes decide how a body's mass is shared among its colliders and where its centre
            // lies; only their ratios matter there.
            collider.volume = 8.0f * half.x() * half.y() * half.z();
            collider.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            const float radius = Size(shape.radius);
            collider.volume = 4.0f / 3.0f * kPi * radius * radius * radius;
            collider.shape = std::make_unique<btSphereShape>(radius);
            break;
        }
        case ShapeKind::Capsule: {
            const float radius = Size(shape.radius);
            // Bullet's capsule height is the distance between the caps' centres.
            const float between = std::max(Sanitised(shape.height, 0.0f) - 2.0f * radius, 0.0f);
            // A height of 2 with radius 0.5 leaves 1 between the centres and a volume of about
            // 1.31. A height of at most twice the radius leaves 0, which makes the capsule a
            // sphere.
            collider.volume = kPi * radius * radius * (between + 4.0f / 3.0f * radius);
            collider.shape = std::make_unique<btCapsuleShape>(radius, between);
            break;
        }
    }

    const ColliderHandle id = Take(impl_->nextCollider);
    // The shape itself carries the collider's id and layer number, because one rigid body may
    // stand for several colliders. Layer 33 has the bit 2 and so is stored as 1.
    collider.shape->setUserIndex(static_cast<int>(id));
    collider.shape->setUserIndex2(static_cast<int>(std::countr_zero(collider.layerBit)));
    btCollisionShape* shapePtr = collider.shape.get();
    const btVector3 center = collider.center;

    if (body == nullptr) {
        collider.object = std::make_unique<btCollisionObject>();
        collider.object->setCollisionShape(shapePtr);
        collider.object->setWorldTransform(*staticTransform *
                                           btTransform(btQuaternion::getIdentity(), center));
        impl_->world.addCollisionObject(collider.object.get(), AsFilter(collider.layerBit),
                                        btBroadphaseProxy::AllFilter);
        // As Bullet does for its own static bodies: a static object never counts as awake, so a
        // pair of it and a sleeping body is not tested again until the body wakes.
        collider.object->setActivationState(ISLAND_SLEEPING);
        impl_->colliders.emplace(id, std::move(collider));
        impl_->arenaStale = true;
        impl_->WakeAll();
        return id;
    }
    // Reshape looks colliders up by id, so the collider must be in the map and in the body's list
    // before it runs.
    impl_->colliders.emplace(id, std::move(collider));
    body->colliders.push_back(id);
    impl_->Reshape(*body, bodyId);
    // Refresh comes after Reshape, as the inertia is taken about the centre that Reshape sets.
    impl_->Refresh(*body, bodyId);
    return id;
}

void BulletPhysicsWorld::DestroyCollider(ColliderHandle id) {
    Impl::Collider* collider = Find(impl_->colliders, id);
    if (collider == nullptr) {
        return;
    }
    if (collider->object) {
        impl_->world.removeCollisionObject(collider->object.get());
        impl_->arenaStale = true;
    } else if (Impl::Body* body = impl_->FindBody(collider->body)) {
        // The body gets a shape without this collider first; only then may the collider, which
        // owns its shape, be erased below.
        std::erase(body->colliders, id);
        impl_->Reshape(*body, collider->body);
        impl_->Refresh(*body, collider->body);
    }
    impl_->colliders.erase(id);
    impl_->WakeAll();
    impl_->ResetWhenEmpty();
}

// Only static colliders can be moved this way; one that belongs to a body follows the body.
void BulletPhysicsWorld::SetStaticColliderPose(ColliderHandle id, const Pose& pose) {
    Impl::Collider* collider = Find(impl_->colliders, id);
    const std::optional<btTransform> transform = ToTransform(pose);
    if (collider == nullptr || !collider->object || !transform) {
        return;
    }
    collider->object->setWorldTransform(*transform *
                                        btTransform(btQuaternion::getIdentity(), collider->center));
    // The world does not refresh the bounds of objects that are not awake, so a moved static
    // collider needs it done here.
    impl_->world.updateSingleAabb(collider->object.get());
    impl_->arenaStale = true;
    impl_->WakeAll();
}

// The ray ends at the nearest accepted hit. Although const, the call first lets waiting bodies
// into the world and refreshes stale bounds, so that it sees the changes made since the last step.
std::optional<PhysicsWorld::RaycastHit> BulletPhysicsWorld::Raycast(const glm::vec3& origin,
                                                                    const glm::vec3& direction,
                                                                    float maxDistance,
                                                                    std::uint32_t layerMask) const {
    const float length = glm::length(direction);
    // The distance test is written so that a value that is not a number fails it too. An infinite
    // distance passes and is cut to kMaxRayDistance below.
    if (!IsFinite(origin) || !std::isfinite(length) || length < 1e-6f || !(maxDistance > 0.0f) ||
        layerMask == 0) {
        return std::nullopt;
    }
    const float distance = std::min(maxDistance, kMaxRayDistance);
    const btVector3 from = ToBt(origin);
    const btVector3 to = from + ToBt(direction / length) * distance;
    impl_->EnterWaiting();
    if (impl_->aabbsStale) {
        impl_->world.updateAabbs();
        impl_->aabbsStale = false;
    }
    LayerRayCallback callback(layerMask);
    impl_->world.rayTest(from, to, callback);
    if (!callback.hasHit()) {
        return std::nullopt;
    }
    RaycastHit hit;
    hit.point = ToGlm(from.lerp(to, callback.m_closestHitFraction));
    const btScalar normalLength = callback.normal.length();
    hit.normal = normalLength > 0.0f ? ToGlm(callback.normal / normalLength) : glm::vec3(0.0f);
    // The direction was normalised, so the fraction is a share of the distance in metres: 0.25 of
    // a 40 m ray is a hit at 10 m.
    hit.distance = callback.m_closestHitFraction * distance;
    hit.collider = callback.collider;
    return hit;
}

// The order matters: drag joints are prepared, character marks brought up to date, waiting bodies
// added, and then Bullet steps. Sleep and freezing are judged afterwards, on the positions and
// rest times of this step.
void BulletPhysicsWorld::Step(float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) {
        return;
    }
    for (auto& [id, joint] : impl_->joints) {
        if (!joint.drag || joint.body == 0) {
            continue;
        }
        Impl::Body* body = impl_->FindBody(joint.body);
        if (body == nullptr) {
            continue;
        }
        if (joint.constraint) {
            joint.constraint->setPivotB(joint.anchor);
            // A kinematic body follows its pose, not the joint.
            joint.constraint->setEnabled(!body->kinematic);
        } else if (!body->kinematic) {
            // The spring acts as an impulse ahead of the step, so contacts and links are solved
            // with its pull already in the velocity.
            Impl::PullBySpring(joint, *body->rigid, dt);
        }
    }
    // The marks are set before waiting bodies enter, so that those bodies meet others under the
    // right mark.
    if (impl_->charactersStale) {
        impl_->MarkCharacters();
    }
    impl_->EnterWaiting();
    // With no substeps allowed, Bullet takes the whole dt as a single step instead of cutting it
    // into fixed ones.
    impl_->world.stepSimulation(dt, 0);
    impl_->HastenSleep(dt);
    impl_->FreezeLeavers();
    // Ray casts between steps must see bodies where this step left them; the bounds are
    // refreshed by the first ray cast that needs them (a drag frame casts none).
    impl_->aabbsStale = true;
}

}  // namespace platform
