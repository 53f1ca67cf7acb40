/*
 * This is the machinery behind the physics world: it keeps the Bullet world in line with the
 * tables of bodies, colliders, joints and groups. Reshape fits a body's shape and centre to its
 * colliders, Refresh sets its mass and flags and queues it, and EnterWaiting adds it to the world.
 * A grouped body stays out of the world, and its colliders are carried by the group's own rigid
 * body. Around each step, further methods mark linked bodies, apply drag springs, hasten sleep and
 * freeze bodies that left the arena.
 */
#include "backends/bullet/BulletWorldImpl.h"

#include <algorithm>
#include <cmath>

#include "backends/bullet/BulletMath.h"

namespace platform {

namespace {
using namespace bullet;
}  // namespace

BulletPhysicsWorld::Impl::Impl()
    : configuration(PoolSizes()),
      dispatcher(&configuration),
      world(&dispatcher, &broadphase, &solver, &configuration) {
    world.setGravity(btVector3(0, kGravity, 0));
    world.getSolverInfo().m_numIterations = kSolverIterations;
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    // Sleeping and static objects keep their bounds; whatever moves them refreshes them.
    world.setForceUpdateAllAabbs(false);
    // A massless body at the identity pose, the fixed second end of the drag constraints. It is
    // not added to the world.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
    anchorBody = std::make_unique<btRigidBody>(info);
}

// The world holds plain pointers to all of these, so each is taken out before its owner is
// destroyed. Constraints go first, as they refer to the rigid bodies.
BulletPhysicsWorld::Impl::~Impl() {
    for (auto& [id, joint] : joints) {
        if (joint.constraint && (joint.drag || joint.inWorld)) {
            world.removeConstraint(joint.constraint.get());
        }
    }
    for (auto& [id, body] : bodies) {
        if (body.rigid->getBroadphaseHandle() != nullptr) {
            world.removeRigidBody(body.rigid.get());
        }
    }
    for (auto& [id, group] : groups) {
        world.removeRigidBody(group.rigid.get());
    }
    for (auto& [id, collider] : colliders) {
        if (collider.object) {
            world.removeCollisionObject(collider.object.get());
        }
    }
}

bool BulletPhysicsWorld::Impl::IsHeld(BodyHandle id) const {
    return std::any_of(joints.begin(), joints.end(), [id](const auto& entry) {
        return entry.second.drag && entry.second.body == id;
    });
}

// A rigid body has a single filter group, so it gets the layers of all its colliders together:
// layers 2 and 5 give 4 | 32 = 36. Without colliders it is 0.
int BulletPhysicsWorld::Impl::Group(const Body& body) const {
    std::uint32_t bits = 0;
    for (ColliderHandle id : body.colliders) {
        bits |= colliders.at(id).layerBit;
    }
    return AsFilter(bits);
}

// Each collider takes a share of the mass by volume, and its own inertia is moved to the body's
// centre by the parallel axis rule. Volumes of 1 and 3 split a mass of 4 into 1 and 3; the second,
// 2 above the centre, adds 3 · (4, 0, 4) = (12, 0, 12). Only the diagonal is kept, as Bullet takes
// the inertia along the body's axes.
btVector3 BulletPhysicsWorld::Impl::Inertia(const Body& body) const {
    float volume = 0.0f;
    for (ColliderHandle id : body.colliders) {
        volume += colliders.at(id).volume;
    }
    btVector3 inertia(0, 0, 0);
    // Without colliders the inertia stays zero, which Bullet reads as a body that cannot be
    // turned.
    if (!(volume > 0.0f)) {
        return inertia;
    }
    for (ColliderHandle id : body.colliders) {
        const Collider& collider = colliders.at(id);
        const float mass = body.mass * collider.volume / volume;
        btVector3 own;
        collider.shape->calculateLocalInertia(mass, own);
        const btVector3 offset = collider.center - body.centre;
        const btVector3 c2 = offset * offset;
        inertia += own + mass * btVector3(c2.y() + c2.z(), c2.x() + c2.z(), c2.x() + c2.y());
    }
    return inertia;
}

// Brings the rigid body in line with its record after any change of state, mass or colliders. It
// leaves the world because Bullet reads the filter group, the static flag and gravity when a body
// is added. Several changes before the next step or ray cast cost one re-entry.
void BulletPhysicsWorld::Impl::Refresh(Body& body, BodyHandle id) {
    btRigidBody& rigid = *body.rigid;
    if (rigid.getBroadphaseHandle() != nullptr) {
        world.removeRigidBody(&rigid);
    }
    if (body.group != 0) {
        // The group carries its colliders; it takes them anew.
        RebuildGroup(body.group);
        return;
    }
    // Both bits are cleared first, so a body carries nothing over from its former state.
    const int flags = rigid.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                    btCollisionObject::CF_STATIC_OBJECT);
    if (body.kinematic) {
        body.frozen = false;
        rigid.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.setMassProps(0, btVector3(0, 0, 0));
        rigid.forceActivationState(DISABLE_DEACTIVATION);
    } else if (body.frozen) {
        // A static object to the world: others still meet it and rays still hit it.
        rigid.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        rigid.setMassProps(0, btVector3(0, 0, 0));
        rigid.setLinearVelocity(btVector3(0, 0, 0));
        rigid.setAngularVelocity(btVector3(0, 0, 0));
        rigid.clearForces();
    } else {
        rigid.setCollisionFlags(flags);
        rigid.setMassProps(body.mass, Inertia(body));
        // The state is forced, because a plain setActivationState cannot leave
        // DISABLE_DEACTIVATION. A held body must not fall asleep in the hand.
        rigid.forceActivationState(IsHeld(id) ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    }
    // setMassProps changes only the inertia in the body's own axes; the world tensor used by
    // impulses must follow.
    rigid.updateInertiaTensor();
    // Adding a body to the world gives it the world's gravity unless this flag is set, so only the
    // other case sets a value here. There, zero replaces any gravity from before.
    if (body.useGravity) {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(btVector3(0, 0, 0));
    }
    if (!body.frozen) {
        rigid.activate(true);
    }
    // The flag keeps a body from standing in the queue twice.
    if (!body.waiting) {
        body.waiting = true;
        waiting.push_back(id);
    }
}

// Bodies enter in the order they were queued, so the same calls build the same world.
void BulletPhysicsWorld::Impl::EnterWaiting() {
    for (BodyHandle id : waiting) {
        Body* body = FindBody(id);
        if (body == nullptr || !body->waiting) {
            continue;
        }
        // Cleared even when the body is then skipped, so that a later Refresh can queue it again.
        body->waiting = false;
        btRigidBody& rigid = *body->rigid;
        if (body->group != 0 || rigid.getBroadphaseHandle() != nullptr) {
            continue;
        }
        world.addRigidBody(&rigid, Group(*body), btBroadphaseProxy::AllFilter);
        // As with static colliders, a frozen body must not count as awake, or its pairs with
        // sleeping bodies would be tested again and again.
        if (body->frozen) {
            rigid.forceActivationState(ISLAND_SLEEPING);
        }
    }
    waiting.clear();
}

// All bodies reachable over links, the given one included. The list grows while it is walked,
// hence the index: with links 1-2 and 2-3, starting at 1 gives {1}, then {1, 2}, then {1, 2, 3}.
// Links count even while their constraint is out of the world.
std::vector<PhysicsWorld::BodyHandle> BulletPhysicsWorld::Impl::Linked(BodyHandle id) const {
    std::vector<BodyHandle> found{id};
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (const auto& [jointId, joint] : joints) {
            if (joint.drag || (joint.a != found[i] && joint.b != found[i])) {
                continue;
            }
            const BodyHandle other = joint.a == found[i] ? joint.b : joint.a;
            if (std::find(found.begin(), found.end(), other) == found.end()) {
                found.push_back(other);
            }
        }
    }
    return found;
}

// Freezing works on a whole character, since a frozen part would pin the others by their links.
// One held part keeps all of them free; thawing has no such condition, and kinematic parts are
// passed over.
void BulletPhysicsWorld::Impl::SetFrozen(BodyHandle id, bool frozen) {
    const std::vector<BodyHandle> linked = Linked(id);
    if (frozen &&
        std::any_of(linked.begin(), linked.end(), [this](BodyHandle b) { return IsHeld(b); })) {
        return;
    }
    for (BodyHandle b : linked) {
        Body* body = FindBody(b);
        if (body != nullptr && !body->kinematic && body->frozen != frozen) {
            body->frozen = frozen;
            Refresh(*body, b);
        }
    }
}

void BulletPhysicsWorld::Impl::TakeArena() {
    arenaStale = false;
    hasArena = false;
    for (const auto& [id, collider] : colliders) {
        if (!collider.object) {
            continue;
        }
        btVector3 low;
        btVector3 high;
        collider.object->getCollisionShape()->getAabb(collider.object->getWorldTransform(), low,
                                                      high);
        // The first box is taken as it is; growing from a zero box would wrongly draw the origin
        // into the arena.
        if (!hasArena) {
            arenaMin = low;
            arenaMax = high;
            hasArena = true;
        } else {
            arenaMin.setMin(low);
            arenaMax.setMax(high);
        }
    }
}

// With an arena from -10 to 10 in x and 0 to 5 in y, a body at x = 11 is out at y = 3 but not at y
// = 6, where it may still come down inside. Above the arena's area, it is out only when more than
// kArenaDrop below the bottom.
bool BulletPhysicsWorld::Impl::OutOfArena(const btVector3& p) const {
    const bool beside = p.x() < arenaMin.x() || p.x() > arenaMax.x() || p.z() < arenaMin.z() ||
                        p.z() > arenaMax.z();
    return (beside && p.y() < arenaMax.y()) || p.y() < arenaMin.y() - kArenaDrop;
}

// Gives all bodies joined by links one common mark, the smallest id among them, and unlinked
// bodies 0. The groups are found by union-find: links 3-5 and 5-9 first set the root of 5 to 3,
// then that of 9 to 3, so all three are marked 3.
void BulletPhysicsWorld::Impl::MarkCharacters() {
    charactersStale = false;
    std::map<BodyHandle, BodyHandle> root;
    const auto find = [&root](BodyHandle b) {
        while (root[b] != b) {
            // Each step also points b at its grandparent, which keeps later searches short.
            b = root[b] = root[root[b]];
        }
        return b;
    };
    for (const auto& [id, body] : bodies) {
        root[id] = id;
    }
    std::map<BodyHandle, bool> linked;
    for (const auto& [id, joint] : joints) {
        if (joint.drag || bodies.count(joint.a) == 0 || bodies.count(joint.b) == 0) {
            continue;
        }
        const BodyHandle a = find(joint.a);
        const BodyHandle b = find(joint.b);
        // The smaller root wins, so the mark does not depend on the order of the links. In a
        // closed loop of links both roots are equal, and this changes nothing.
        root[std::max(a, b)] = std::min(a, b);
        linked[joint.a] = true;
        linked[joint.b] = true;
    }
    for (auto& [id, body] : bodies) {
        const int mark = linked.count(id) != 0 ? static_cast<int>(find(id)) : 0;
        btRigidBody& rigid = *body.rigid;
        // An unchanged mark keeps its pairs, and with them the contacts already found.
        if (rigid.getUserIndex3() == mark) {
            continue;
        }
        rigid.setUserIndex3(mark);
        // Pairs found before the mark are dropped; the broadphase finds the right ones.
        if (btBroadphaseProxy* proxy = rigid.getBroadphaseHandle()) {
            world.getBroadphase()->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(
                proxy, &dispatcher);
        }
    }
}

// Bullet sleeps a body once its rest time passes gDeactivationTime, so time is added here to reach
// that sooner. At 2 s there and 0.25 s wanted, a step of 0.02 s adds 0.14 to Bullet's own 0.02:
// 0.16 a step, 2 s after a quarter of a second. The bound at zero means sleep is never delayed.
void BulletPhysicsWorld::Impl::HastenSleep(float dt) {
    const float extra = dt * std::max(gDeactivationTime / kRestBeforeSleep - 1.0f, 0.0f);
    for (auto& [id, body] : bodies) {
        btRigidBody& rigid = *body.rigid;
        // A rest time above zero means Bullet has found the body slow enough in this step; a
        // moving body is left alone.
        if (!body.kinematic && !body.frozen && rigid.getActivationState() == ACTIVE_TAG &&
            rigid.getDeactivationTime() > 0.0f) {
            rigid.setDeactivationTime(rigid.getDeactivationTime() + extra);
        }
    }
}

void BulletPhysicsWorld::Impl::FreezeLeavers() {
    if (arenaStale) {
        TakeArena();
    }
    // Without static colliders there is no arena to leave.
    if (!hasArena) {
        return;
    }
    for (auto& [id, body] : bodies) {
        const btRigidBody& rigid = *body.rigid;
        if (body.kinematic || body.frozen || !rigid.isActive() ||
            !OutOfArena(rigid.getCenterOfMassPosition())) {
            continue;
        }
        // NOTE: this refiles bodies in the world, not in this map: the loop goes on safely.
        SetFrozen(id, true);
    }
}

// Fits shape and centre of mass to the body's present colliders while the object stays where it
// is. Since the body's frame sits on that centre, the frame and the points stored in it must move
// along. The body is left out of the world; the caller follows with Refresh.
void BulletPhysicsWorld::Impl::Reshape(Body& body, BodyHandle bodyId) {
    btRigidBody& rigid = *body.rigid;
    if (rigid.getBroadphaseHandle() != nullptr) {
        world.removeRigidBody(&rigid);
    }
    btVector3 centre(0, 0, 0);
    if (body.colliders.size() == 1) {
        // Taken exactly, without the rounding of a weighted mean: the lone shape is used with no
        // offset, so the frame must lie on the collider's centre.
        centre = colliders.at(body.colliders.front()).center;
    } else {
        float volume = 0.0f;
        for (ColliderHandle id : body.colliders) {
            const Collider& collider = colliders.at(id);
            centre += collider.center * collider.volume;
            volume += collider.volume;
        }
        centre = volume > 0.0f ? centre / volume : btVector3(0, 0, 0);
    }
    // Worked out with the old centre, before it is replaced below.
    const btTransform object =
        rigid.getWorldTransform() * btTransform(btQuaternion::getIdentity(), -body.centre);
    // If the centre goes from (0, 0, 0) to (0, 1, 0), the shift is (0, -1, 0), and a grab point at
    // (0, 1.5, 0) becomes (0, 0.5, 0): the same place in the world.
    const btVector3 shift = body.centre - centre;
    body.centre = centre;

    // A body of one collider has that collider as its shape; its compound goes unused, and an
    // empty one the body already has (as at its first collider, at every level's placement) is
    // kept rather than made anew.
    const bool single = body.colliders.size() == 1;
    std::unique_ptr<btCompoundShape> compound;
    if (!single || !body.compound || body.compound->getNumChildShapes() != 0) {
        compound = std::make_unique<btCompoundShape>();
    }
    btCollisionShape* shape = compound ? compound.get() : body.compound.get();
    if (single) {
        shape = colliders.at(body.colliders.front()).shape.get();
    } else {
        for (ColliderHandle id : body.colliders) {
            const Collider& collider = colliders.at(id);
            compound->addChildShape(
                btTransform(btQuaternion::getIdentity(), collider.center - centre),
                collider.shape.get());
        }
    }
    // The rigid body is pointed at the new shape before the old compound is released by the
    // assignment below.
    rigid.setCollisionShape(shape);
    if (compound) {
        body.compound = std::move(compound);
    }
    const btTransform frame = object * btTransform(btQuaternion::getIdentity(), centre);
    rigid.setWorldTransform(frame);
    // The interpolation pose moves too, or a kinematic body would read the change of centre as a
    // motion and push its neighbours.
    rigid.setInterpolationWorldTransform(frame);

    // Points held in the body's frame move with it.
    for (auto& [jointId, joint] : joints) {
        if (joint.drag && joint.body == bodyId) {
            joint.grabInBody += shift;
            if (joint.constraint) {
                joint.constraint->setPivotA(joint.grabInBody);
            }
        }
        if (!joint.drag && joint.a == bodyId) {
            joint.constraint->setPivotA(joint.constraint->getPivotInA() + shift);
        }
        if (!joint.drag && joint.b == bodyId) {
            joint.constraint->setPivotB(joint.constraint->getPivotInB() + shift);
        }
    }
}

// Where the body's centre really is. A grouped body's own rigid body is not moved with the group,
// so its pose is composed from the group's; callers that need the current place use this and not
// the rigid body.
btTransform BulletPhysicsWorld::Impl::Frame(const Body& body) const {
    if (body.group != 0) {
        return groups.at(body.group).rigid->getWorldTransform() * body.inGroup;
    }
    return body.rigid->getWorldTransform();
}

PhysicsWorld::Pose BulletPhysicsWorld::Impl::ObjectPose(const Body& body) const {
    return ToPose(Frame(body) * btTransform(btQuaternion::getIdentity(), -body.centre));
}

// The inverse of ObjectPose: that one steps back from the centre to the object's origin, this one
// from the origin to the centre.
btTransform BulletPhysicsWorld::Impl::BodyFrame(const Body& body, const btTransform& object) {
    return object * btTransform(btQuaternion::getIdentity(), body.centre);
}

// Has to follow a change of group membership. A constraint may be in the world only while both its
// bodies can be there themselves, and inWorld records which it is, so that it is not added or
// removed twice.
void BulletPhysicsWorld::Impl::SyncLinks() {
    for (auto& [id, joint] : joints) {
        if (joint.drag || !joint.constraint) {
            continue;
        }
        const Body* a = FindBody(joint.a);
        const Body* b = FindBody(joint.b);
        const bool want = a != nullptr && b != nullptr && a->group == 0 && b->group == 0;
        if (want && !joint.inWorld) {
            world.addConstraint(joint.constraint.get(), true);
        } else if (!want && joint.inWorld) {
            world.removeConstraint(joint.constraint.get());
        }
        joint.inWorld = want;
    }
}

// Builds the group's compound afresh from the colliders of its members and puts the group's body
// back into the world at once, without the waiting queue. It must run whenever a member, its place
// in the group or its colliders change, because the compound points at the colliders' shapes.
void BulletPhysicsWorld::Impl::RebuildGroup(GroupHandle id) {
    AnimatedGroup& group = groups.at(id);
    btRigidBody& rigid = *group.rigid;
    if (rigid.getBroadphaseHandle() != nullptr) {
        world.removeRigidBody(&rigid);
    }
    auto compound = std::make_unique<btCompoundShape>();
    std::uint32_t bits = 0;
    for (BodyHandle member : group.members) {
        const Body& body = bodies.at(member);
        for (ColliderHandle c : body.colliders) {
            const Collider& collider = colliders.at(c);
            // From the collider to its body's centre, then to the group: a body at (1, 0, 0) in
            // the group with a collider 2 above its centre gives a child at (1, 2, 0), if
            // unrotated.
            compound->addChildShape(body.inGroup * btTransform(btQuaternion::getIdentity(),
                                                               collider.center - body.centre),
                                    collider.shape.get());
            bits |= collider.layerBit;
        }
    }
    rigid.setCollisionShape(compound.get());
    group.compound = std::move(compound);
    world.addRigidBody(&rigid, AsFilter(bits), btBroadphaseProxy::AllFilter);
    rigid.forceActivationState(DISABLE_DEACTIVATION);
}

// The group is rebuilt after the release, so that it no longer holds the body's colliders, and
// links are synced last, when the body counts as free.
void BulletPhysicsWorld::Impl::Ungroup(Body& body, BodyHandle id) {
    if (body.group == 0) {
        return;
    }
    const GroupHandle former = body.group;
    Release(body, id);
    RebuildGroup(former);
    SyncLinks();
}

// Turns a member back into a body of its own at the place it had in the group. The group's
// compound still holds its colliders afterwards; rebuilding it is left to the caller.
void BulletPhysicsWorld::Impl::Release(Body& body, BodyHandle id) {
    AnimatedGroup& group = groups.at(body.group);
    // Read before the group is cleared, since Frame needs it.
    const btTransform frame = Frame(body);
    std::erase(group.members, id);
    // Cleared before Refresh, which would otherwise rebuild the group instead of queueing the
    // body.
    body.group = 0;
    btRigidBody& rigid = *body.rigid;
    rigid.setWorldTransform(frame);
    rigid.setInterpolationWorldTransform(frame);
    rigid.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rigid.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    Refresh(body, id);
}

// Frozen bodies must stay at rest until something thaws them, and kinematic ones do not sleep.
void BulletPhysicsWorld::Impl::WakeAll() {
    for (auto& [id, body] : bodies) {
        if (!body.kinematic && !body.frozen) {
            body.rigid->activate(true);
        }
    }
}

void BulletPhysicsWorld::Impl::ResetWhenEmpty() {
    if (!bodies.empty() || !colliders.empty() || !groups.empty() ||
        world.getNumCollisionObjects() != 0) {
        return;
    }
    // The broadphase forgets its trees and its proxy, pair and update counters only when it
    // holds no proxy, as here.
    broadphase.resetPool(&dispatcher);
    // This also puts the solver's random seed back to its start, so a world filled again behaves
    // like a new one.
    solver.reset();
}

// Lets go of the held body but keeps the joint for another connection. Only a drag joint may be
// passed.
void BulletPhysicsWorld::Impl::Disconnect(Joint& joint) {
    if (joint.constraint) {
        world.removeConstraint(joint.constraint.get());
        joint.constraint.reset();
    }
    const BodyHandle former = joint.body;
    // Cleared before the IsHeld test below, or this joint would count as still holding the body.
    // If another drag joint holds it too, it is kept from sleeping.
    joint.body = 0;
    Body* body = FindBody(former);
    if (body != nullptr) {
        body->rigid->setDamping(joint.ownLinearDamping, joint.ownAngularDamping);
    }
    if (body != nullptr && !body->kinematic && !IsHeld(former)) {
        body->rigid->forceActivationState(ACTIVE_TAG);
        body->rigid->activate(true);
    }
}

// One impulse stands for spring and damper over the whole step, computed from the position and
// velocity at its end, so it does not overshoot even when stiff. With end velocity v' = v + R J, J
// = dt k (d - dt v') - dt c v' becomes (1 + beta R) J = dt k d - beta v. For mass 1, k = 100, c =
// 0, dt = 0.1 and d = 1, at rest and pulled at the centre: beta = 1, J = 10 / 2 = 5, a move of
// 0.5.
void BulletPhysicsWorld::Impl::PullBySpring(const Joint& joint, btRigidBody& rigid, float dt) {
    const float k = joint.settings.spring;
    const float c = joint.settings.damper;
    if (k <= 0.0f && c <= 0.0f) {
        return;
    }
    const btTransform& frame = rigid.getCenterOfMassTransform();
    const btVector3 grab = frame * joint.grabInBody;
    const btVector3 r = grab - frame.getOrigin();
    // The grab point's velocity at the end of the step without the spring: gravity is
    // part of it, or the spring would sag by more than m g / k.
    const btVector3 velocity = rigid.getVelocityInLocalPoint(r) + rigid.getGravity() * dt;
    // Velocity change at the grab point per unit impulse there: 1/m - [r]x I^-1 [r]x.
    const btMatrix3x3 cross(0, -r.z(), r.y(), r.z(), 0, -r.x(), -r.y(), r.x(), 0);
    btMatrix3x3 response = cross.transpose() * rigid.getInvInertiaTensorWorld() * cross;
    const float inverseMass = rigid.getInvMass();
    for (int i = 0; i < 3; ++i) {
        response[i][i] += inverseMass;
    }
    const float beta = dt * dt * k + dt * c;
    btMatrix3x3 system = response * beta;
    for (int i = 0; i < 3; ++i) {
        system[i][i] += 1.0f;
    }
    const btVector3 impulse =
        system.inverse() * ((joint.anchor - grab) * (dt * k) - velocity * beta);
    // Applied at the grab point and not at the centre, so the body also turns towards hanging from
    // it.
    rigid.applyImpulse(impulse, r);
}

// The pools start small. Sixteen is no limit on contacts, as Bullet allocates further ones singly
// when a pool is full.
btDefaultCollisionConstructionInfo BulletPhysicsWorld::Impl::PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 16;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
    return info;
}

}  // namespace platform
