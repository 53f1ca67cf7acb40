#include "platform/bullet/BulletPhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <vector>

#include "platform/bullet/BulletMath.h"
#include "platform/bullet/ContactPairFilter.h"
#include "platform/bullet/LayerRayCallback.h"

namespace platform {

namespace {

using namespace bullet;

constexpr float kGravity = -9.81f;
constexpr float kDefaultBoxMargin = 0.04f;
/// Longest ray cast; an endless ray would put Bullet's end point at infinity.
constexpr float kMaxRayDistance = 100000.0f;
/// How far below the arena's lowest point a body's centre may fall before it is frozen.
constexpr float kArenaDrop = 1.0f;
/// How long a body rests (below Bullet's sleeping speeds) before it sleeps, seconds.
constexpr float kRestBeforeSleep = 0.25f;
/// Resistance of a body to rolling and spinning where it touches something: without it a limb
/// lying on the floor rolls on for ever and never rests.
constexpr float kRollingFriction = 0.05f;
/// Passes of the constraint solver over a step's contacts and links: six keep a held or thrown
/// character whole and cost about a tenth less than the library's ten.
constexpr int kSolverIterations = 6;

template <typename Map>
auto* Find(Map& map, std::uint32_t id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

std::uint32_t Take(std::uint32_t& next) {
    const std::uint32_t id = next;
    next = next == UINT32_MAX ? 1 : next + 1;
    return id;
}

}  // namespace

struct BulletPhysicsWorld::Impl {
    struct Collider {
        std::unique_ptr<btCollisionShape> shape;
        /// The collision object of a static collider; a body's colliders are compound children.
        std::unique_ptr<btCollisionObject> object;
        BodyHandle body = 0;
        std::uint32_t layerBit = 0;
        btVector3 center{0, 0, 0};
        float volume = 0.0f;
    };
    struct Body {
        /// The body's shape when it is not a single collider's own (see Reshape).
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btDefaultMotionState> motionState;
        /// The centre of mass in the body's own space: Bullet's body frame is the object's
        /// frame moved there.
        btVector3 centre{0, 0, 0};
        std::unique_ptr<btRigidBody> rigid;
        float mass = 1.0f;
        bool kinematic = false;
        bool useGravity = true;
        /// Left the arena: kept where it is as a fixed obstacle, no longer simulated.
        bool frozen = false;
        /// The animated group the body moves with, out of the world on its own; 0 when none.
        GroupHandle group = 0;
        /// Bullet's frame of the body in the group's frame.
        btTransform inGroup = btTransform::getIdentity();
        std::vector<ColliderHandle> colliders;
    };
    struct Joint {
        bool drag = false;
        JointSettings settings;
        btVector3 anchor{0, 0, 0};
        /// A drag joint's connected body and grab point in its space; 0 when none.
        BodyHandle body = 0;
        btVector3 grabInBody{0, 0, 0};
        /// The connected body's own damping, given back when it is let go.
        float ownLinearDamping = 0.0f;
        float ownAngularDamping = 0.0f;
        /// A link's two bodies.
        BodyHandle a = 0;
        BodyHandle b = 0;
        /// The link, or a point-to-point drag joint's hold on its body; none for a spring.
        std::unique_ptr<btPoint2PointConstraint> constraint;
        /// A link is out of the world while one of its bodies is grouped.
        bool inWorld = false;
    };
    /// Kinematic bodies moved as one: a single kinematic body whose compound holds their
    /// colliders where they are relative to it.
    struct AnimatedGroup {
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rigid;
        std::vector<BodyHandle> members;
    };

    /// Some bodies moved since the bounds were last refreshed (see Raycast).
    bool aabbsStale = false;
    /// Links came or went since the characters were last told apart (see MarkCharacters).
    bool charactersStale = false;
    /// The arena: the bounds of the static colliders, taken again after they change.
    bool arenaStale = true;
    bool hasArena = false;
    btVector3 arenaMin{0, 0, 0};
    btVector3 arenaMax{0, 0, 0};

    Impl()
        : configuration(PoolSizes()),
          dispatcher(&configuration),
          world(&dispatcher, &broadphase, &solver, &configuration) {
        world.setGravity(btVector3(0, kGravity, 0));
        world.getSolverInfo().m_numIterations = kSolverIterations;
        world.getPairCache()->setOverlapFilterCallback(&pairFilter);
        // Sleeping and static objects keep their bounds; whatever moves them refreshes them.
        world.setForceUpdateAllAabbs(false);
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, nullptr);
        anchorBody = std::make_unique<btRigidBody>(info);
    }

    ~Impl() {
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

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    const Body* FindBody(BodyHandle id) const { return Find(bodies, id); }
    Body* FindBody(BodyHandle id) { return Find(bodies, id); }

    bool IsHeld(BodyHandle id) const {
        return std::any_of(joints.begin(), joints.end(), [id](const auto& entry) {
            return entry.second.drag && entry.second.body == id;
        });
    }

    int Group(const Body& body) const {
        std::uint32_t bits = 0;
        for (ColliderHandle id : body.colliders) {
            bits |= colliders.at(id).layerBit;
        }
        return AsFilter(bits);
    }

    /// Diagonal inertia about the body's centre of mass: each collider's own, with the mass
    /// shared by volume, plus its offset from the centre.
    btVector3 Inertia(const Body& body) const {
        float volume = 0.0f;
        for (ColliderHandle id : body.colliders) {
            volume += colliders.at(id).volume;
        }
        btVector3 inertia(0, 0, 0);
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

    /// Applies the body's kind, mass, gravity and layers, re-entering it into the world so that
    /// Bullet files it anew (static, kinematic and dynamic bodies live in different lists).
    void Refresh(Body& body, BodyHandle id) {
        btRigidBody& rigid = *body.rigid;
        if (rigid.getBroadphaseHandle() != nullptr) {
            world.removeRigidBody(&rigid);
        }
        if (body.group != 0) {
            // The group carries its colliders; it takes them anew.
            RebuildGroup(body.group);
            return;
        }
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
            rigid.forceActivationState(IsHeld(id) ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        }
        rigid.updateInertiaTensor();
        if (body.useGravity) {
            rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        } else {
            rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(btVector3(0, 0, 0));
        }
        world.addRigidBody(&rigid, Group(body), btBroadphaseProxy::AllFilter);
        if (body.frozen) {
            rigid.forceActivationState(ISLAND_SLEEPING);
        } else {
            rigid.activate(true);
        }
    }

    /// The bodies joined to `id` by links, `id` included.
    std::vector<BodyHandle> Linked(BodyHandle id) const {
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

    /// Freezes or thaws `id` with every body linked to it, so that a character stays whole.
    /// A held one is not frozen.
    void SetFrozen(BodyHandle id, bool frozen) {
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

    void TakeArena() {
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

    /// Out of the arena: beyond its walls and lower than their top (so it has fallen past
    /// them, or was never above them), or more than kArenaDrop below its lowest point. There
    /// is no ceiling: a body thrown high comes down first.
    bool OutOfArena(const btVector3& p) const {
        const bool beside = p.x() < arenaMin.x() || p.x() > arenaMax.x() || p.z() < arenaMin.z() ||
                            p.z() > arenaMax.z();
        return (beside && p.y() < arenaMax.y()) || p.y() < arenaMin.y() - kArenaDrop;
    }

    /// Gives the bodies of each character (a set joined by links) one mark, so that they never
    /// collide with each other; a body without links has none.
    void MarkCharacters() {
        charactersStale = false;
        std::map<BodyHandle, BodyHandle> root;
        const auto find = [&root](BodyHandle b) {
            while (root[b] != b) {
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
            root[std::max(a, b)] = std::min(a, b);
            linked[joint.a] = true;
            linked[joint.b] = true;
        }
        for (auto& [id, body] : bodies) {
            const int mark = linked.count(id) != 0 ? static_cast<int>(find(id)) : 0;
            btRigidBody& rigid = *body.rigid;
            if (rigid.getUserIndex3() == mark) {
                continue;
            }
            rigid.setUserIndex3(mark);
            // Pairs found before the mark are dropped; the broadphase finds the right ones.
            if (btBroadphaseProxy* proxy = rigid.getBroadphaseHandle()) {
                world.getBroadphase()
                    ->getOverlappingPairCache()
                    ->removeOverlappingPairsContainingProxy(proxy, &dispatcher);
            }
        }
    }

    /// Brings sleep sooner: a body below the sleeping speeds gains rest time faster than the
    /// step, so that kRestBeforeSleep of rest puts it (and its island) to sleep.
    void HastenSleep(float dt) {
        const float extra = dt * std::max(gDeactivationTime / kRestBeforeSleep - 1.0f, 0.0f);
        for (auto& [id, body] : bodies) {
            btRigidBody& rigid = *body.rigid;
            if (!body.kinematic && !body.frozen && rigid.getActivationState() == ACTIVE_TAG &&
                rigid.getDeactivationTime() > 0.0f) {
                rigid.setDeactivationTime(rigid.getDeactivationTime() + extra);
            }
        }
    }

    /// Freezes the bodies that this step took out of the arena.
    void FreezeLeavers() {
        if (arenaStale) {
            TakeArena();
        }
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

    /// Takes the body's centre of mass (its colliders' centre of volume) and shape anew after its
    /// colliders changed, keeping the object where it is and its joints where they hold it. A
    /// single collider is the body's shape itself: the cheapest to test and to pair.
    void Reshape(Body& body) {
        btRigidBody& rigid = *body.rigid;
        if (rigid.getBroadphaseHandle() != nullptr) {
            world.removeRigidBody(&rigid);
        }
        btVector3 centre(0, 0, 0);
        if (body.colliders.size() == 1) {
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
        const btTransform object =
            rigid.getWorldTransform() * btTransform(btQuaternion::getIdentity(), -body.centre);
        const btVector3 shift = body.centre - centre;
        body.centre = centre;

        auto compound = std::make_unique<btCompoundShape>();
        btCollisionShape* shape = compound.get();
        if (body.colliders.size() == 1) {
            shape = colliders.at(body.colliders.front()).shape.get();
        } else {
            for (ColliderHandle id : body.colliders) {
                const Collider& collider = colliders.at(id);
                compound->addChildShape(
                    btTransform(btQuaternion::getIdentity(), collider.center - centre),
                    collider.shape.get());
            }
        }
        rigid.setCollisionShape(shape);
        body.compound = std::move(compound);
        const btTransform frame = object * btTransform(btQuaternion::getIdentity(), centre);
        rigid.setWorldTransform(frame);
        rigid.setInterpolationWorldTransform(frame);
        body.motionState->setWorldTransform(frame);

        // Points held in the body's frame move with it.
        for (auto& [jointId, joint] : joints) {
            if (joint.drag && &body == FindBody(joint.body)) {
                joint.grabInBody += shift;
                if (joint.constraint) {
                    joint.constraint->setPivotA(joint.grabInBody);
                }
            }
            if (!joint.drag && &body == FindBody(joint.a)) {
                joint.constraint->setPivotA(joint.constraint->getPivotInA() + shift);
            }
            if (!joint.drag && &body == FindBody(joint.b)) {
                joint.constraint->setPivotB(joint.constraint->getPivotInB() + shift);
            }
        }
    }

    /// Bullet's frame of the body: its own, or where its group holds it.
    btTransform Frame(const Body& body) const {
        if (body.group != 0) {
            return groups.at(body.group).rigid->getWorldTransform() * body.inGroup;
        }
        return body.rigid->getWorldTransform();
    }

    /// The object's pose from Bullet's frame of the body, and back.
    Pose ObjectPose(const Body& body) const {
        return ToPose(Frame(body) * btTransform(btQuaternion::getIdentity(), -body.centre));
    }
    static btTransform BodyFrame(const Body& body, const btTransform& object) {
        return object * btTransform(btQuaternion::getIdentity(), body.centre);
    }

    /// Puts each link in the world exactly while neither of its bodies is grouped.
    void SyncLinks() {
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

    /// Gives the group's compound its members' colliders where they are now.
    void RebuildGroup(GroupHandle id) {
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

    /// Lets `id` go from its group: a kinematic body of its own again, where the group held it.
    void Ungroup(Body& body, BodyHandle id) {
        if (body.group == 0) {
            return;
        }
        AnimatedGroup& group = groups.at(body.group);
        const btTransform frame = Frame(body);
        std::erase(group.members, id);
        const GroupHandle former = body.group;
        body.group = 0;
        btRigidBody& rigid = *body.rigid;
        rigid.setWorldTransform(frame);
        rigid.setInterpolationWorldTransform(frame);
        rigid.setInterpolationLinearVelocity(btVector3(0, 0, 0));
        rigid.setInterpolationAngularVelocity(btVector3(0, 0, 0));
        body.motionState->setWorldTransform(frame);
        Refresh(body, id);
        RebuildGroup(former);
        SyncLinks();
    }

    /// Wakes every dynamic body, after a change that may take away what one rests on.
    void WakeAll() {
        for (auto& [id, body] : bodies) {
            if (!body.kinematic && !body.frozen) {
                body.rigid->activate(true);
            }
        }
    }

    void Disconnect(Joint& joint) {
        if (joint.constraint) {
            world.removeConstraint(joint.constraint.get());
            joint.constraint.reset();
        }
        const BodyHandle former = joint.body;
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

    /// One implicit spring-damper step on the grab point: the impulse that, applied now, gives
    /// the spring and damper force at the end of the step. Solving for the end state keeps it
    /// stable at any stiffness, mass and step.
    static void PullBySpring(const Joint& joint, btRigidBody& rigid, float dt) {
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
        rigid.applyImpulse(impulse, r);
    }

    /// The collision configuration's pools. The library's defaults (4096 contact manifolds and
    /// 4096 collision algorithms) are laid out when the world is made and cost a quarter of the
    /// headless start-up; a level has a few dozen bodies and a few hundred touching pairs at
    /// most. A pair past the pool still works: it is allocated from the heap.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1024;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }

    ContactPairFilter pairFilter;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    /// The fixed end of point-to-point drag joints: it never moves, so its space is the world's.
    std::unique_ptr<btRigidBody> anchorBody;

    std::map<BodyHandle, Body> bodies;
    std::map<ColliderHandle, Collider> colliders;
    std::map<JointHandle, Joint> joints;
    std::map<GroupHandle, AnimatedGroup> groups;
    std::uint32_t nextBody = 1;
    std::uint32_t nextCollider = 1;
    std::uint32_t nextJoint = 1;
    std::uint32_t nextGroup = 1;
};

BulletPhysicsWorld::BulletPhysicsWorld() : impl_(std::make_unique<Impl>()) {}

BulletPhysicsWorld::~BulletPhysicsWorld() = default;

PhysicsWorld::BodyHandle BulletPhysicsWorld::CreateBody(const BodySettings& settings,
                                                        const Pose& pose) {
    const std::optional<btTransform> transform = ToTransform(pose);
    if (!transform) {
        return 0;
    }
    Impl::Body body;
    body.mass = std::isfinite(settings.mass) && settings.mass > 0.0f ? settings.mass : 1.0f;
    body.kinematic = settings.kinematic;
    body.useGravity = settings.useGravity;
    body.compound = std::make_unique<btCompoundShape>();
    body.motionState = std::make_unique<btDefaultMotionState>(*transform);
    btRigidBody::btRigidBodyConstructionInfo info(0, body.motionState.get(), body.compound.get());
    info.m_linearDamping = std::clamp(Sanitised(settings.linearDamping, 0.0f), 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(Sanitised(settings.angularDamping, 0.0f), 0.0f, 1.0f);
    info.m_rollingFriction = kRollingFriction;
    info.m_spinningFriction = kRollingFriction;
    body.rigid = std::make_unique<btRigidBody>(info);

    const BodyHandle id = Take(impl_->nextBody);
    Impl::Body& stored = impl_->bodies.emplace(id, std::move(body)).first->second;
    impl_->Refresh(stored, id);
    return id;
}

void BulletPhysicsWorld::DestroyBody(BodyHandle id) {
    Impl::Body* body = impl_->FindBody(id);
    if (body == nullptr) {
        return;
    }
    // Joints go first because their constraints refer to the rigid body. A drag joint only lets go
    // and keeps its handle for a later ConnectDragJoint; a link cannot exist with one end and is
    // erased. The iterator advances through the result of the erase, since the old one is no
    // longer valid.
    for (auto it = impl_->joints.begin(); it != impl_->joints.end();) {
        Impl::Joint& joint = it->second;
        if (joint.drag && joint.body == id) {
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
    // A member of a group was taken out of the world when it joined, so it has no handle here.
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
    // The list was moved out above because erasing the body destroys its own copy.
    for (ColliderHandle collider : owned) {
        impl_->colliders.erase(collider);
    }
    // A sleeping body is not simulated, so one that rested on the removed body would otherwise
    // stay in the air.
    impl_->WakeAll();
}

PhysicsWorld::Pose BulletPhysicsWorld::GetBodyPose(BodyHandle id) const {
    const Impl::Body* body = impl_->FindBody(id);
    return body == nullptr ? Pose{} : impl_->ObjectPose(*body);
}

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
    body->motionState->setWorldTransform(transform);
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
        rigid.setCenterOfMassTransform(transform);
        rigid.activate(true);
        impl_->world.updateSingleAabb(&rigid);
    }
}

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
    rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
    rigid.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rigid.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body->motionState->setWorldTransform(rigid.getWorldTransform());
    impl_->Refresh(*body, id);
}

float BulletPhysicsWorld::GetMass(BodyHandle id) const {
    const Impl::Body* body = impl_->FindBody(id);
    return body == nullptr ? 0.0f : body->mass;
}

PhysicsWorld::BodyState BulletPhysicsWorld::GetBodyState(BodyHandle id) const {
    const Impl::Body* body = impl_->FindBody(id);
    if (body == nullptr) {
        return BodyState::None;
    }
    // The order decides the answer: a kinematic body reports Animated whatever its other flags,
    // and Frozen is settled before Bullet's activation state is asked.
    if (body->kinematic) {
        return BodyState::Animated;
    }
    if (body->frozen) {
        return BodyState::Frozen;
    }
    return body->rigid->isActive() ? BodyState::Awake : BodyState::Asleep;
}

glm::vec3 BulletPhysicsWorld::GetVelocity(BodyHandle id) const {
    const Impl::Body* body = impl_->FindBody(id);
    return body == nullptr ? glm::vec3(0.0f) : ToGlm(body->rigid->getLinearVelocity());
}

void BulletPhysicsWorld::SetVelocity(BodyHandle id, const glm::vec3& velocity) {
    Impl::Body* body = impl_->FindBody(id);
    // A frozen body ignores this; SetBodyPose or ConnectDragJoint has to bring it back first.
    if (body == nullptr || body->kinematic || body->frozen || !IsFinite(velocity)) {
        return;
    }
    body->rigid->setLinearVelocity(ToBt(velocity));
    // A sleeping body would keep the new velocity without moving, so it is woken.
    body->rigid->activate(true);
}

void BulletPhysicsWorld::ApplyImpulse(BodyHandle id, const glm::vec3& impulse) {
    Impl::Body* body = impl_->FindBody(id);
    if (body == nullptr || body->kinematic || body->frozen || !IsFinite(impulse)) {
        return;
    }
    // The velocity changes by impulse over mass: 10 N·s on a 2 kg body adds 5 m/s. It acts at the
    // centre of mass, so it adds no spin.
    body->rigid->applyCentralImpulse(ToBt(impulse));
    body->rigid->activate(true);
}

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
            collider.volume = kPi * radius * radius * (between + 4.0f / 3.0f * radius);
            collider.shape = std::make_unique<btCapsuleShape>(radius, between);
            break;
        }
    }

    const ColliderHandle id = Take(impl_->nextCollider);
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
    impl_->colliders.emplace(id, std::move(collider));
    body->colliders.push_back(id);
    impl_->Reshape(*body);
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
        std::erase(body->colliders, id);
        impl_->Reshape(*body);
        impl_->Refresh(*body, collider->body);
    }
    impl_->colliders.erase(id);
    impl_->WakeAll();
}

void BulletPhysicsWorld::SetStaticColliderPose(ColliderHandle id, const Pose& pose) {
    Impl::Collider* collider = Find(impl_->colliders, id);
    const std::optional<btTransform> transform = ToTransform(pose);
    if (collider == nullptr || !collider->object || !transform) {
        return;
    }
    collider->object->setWorldTransform(*transform *
                                        btTransform(btQuaternion::getIdentity(), collider->center));
    // Moving the object does not move its broadphase bounds; without this, pairs would still be
    // sought at the old place.
    impl_->world.updateSingleAabb(collider->object.get());
    impl_->arenaStale = true;
    impl_->WakeAll();
}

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
    joint.constraint = std::make_unique<btPoint2PointConstraint>(
        rigidA, rigidB, impl_->Frame(*bodyA).inverse() * pivot,
        impl_->Frame(*bodyB).inverse() * pivot);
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

std::optional<PhysicsWorld::RaycastHit> BulletPhysicsWorld::Raycast(const glm::vec3& origin,
                                                                    const glm::vec3& direction,
                                                                    float maxDistance,
                                                                    std::uint32_t layerMask) const {
    const float length = glm::length(direction);
    if (!IsFinite(origin) || !std::isfinite(length) || length < 1e-6f || !(maxDistance > 0.0f) ||
        layerMask == 0) {
        return std::nullopt;
    }
    const float distance = std::min(maxDistance, kMaxRayDistance);
    const btVector3 from = ToBt(origin);
    const btVector3 to = from + ToBt(direction / length) * distance;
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
    hit.distance = callback.m_closestHitFraction * distance;
    hit.collider = callback.collider;
    return hit;
}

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
        joint->constraint = std::make_unique<btPoint2PointConstraint>(
            rigid, *impl_->anchorBody, joint->grabInBody, joint->anchor);
        btPoint2PointConstraint& hold = *joint->constraint;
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
    rigid.setDamping(std::max(joint->ownLinearDamping, settings.heldLinearDamping),
                     std::max(joint->ownAngularDamping, settings.heldAngularDamping));
    if (!body->kinematic) {
        rigid.forceActivationState(DISABLE_DEACTIVATION);
    }
    rigid.activate(true);
}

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

PhysicsWorld::GroupHandle BulletPhysicsWorld::CreateAnimatedGroup(
    const std::vector<BodyHandle>& members, const Pose& pose) {
    const std::optional<btTransform> frame = ToTransform(pose);
    if (!frame) {
        return 0;
    }
    std::vector<BodyHandle> joining;
    for (BodyHandle id : members) {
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
    group.rigid->setInterpolationWorldTransform(*frame);
    const btTransform toGroup = frame->inverse();
    for (BodyHandle member : joining) {
        Impl::Body& body = impl_->bodies.at(member);
        btRigidBody& rigid = *body.rigid;
        body.inGroup = toGroup * rigid.getWorldTransform();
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
    const std::vector<BodyHandle> members = group->members;
    for (BodyHandle member : members) {
        if (Impl::Body* body = impl_->FindBody(member)) {
            impl_->Ungroup(*body, member);
        }
    }
    impl_->world.removeRigidBody(impl_->groups.at(id).rigid.get());
    impl_->groups.erase(id);
}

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
            Impl::PullBySpring(joint, *body->rigid, dt);
        }
    }
    if (impl_->charactersStale) {
        impl_->MarkCharacters();
    }
    impl_->world.stepSimulation(dt, 0);
    impl_->HastenSleep(dt);
    impl_->FreezeLeavers();
    // Ray casts between steps must see bodies where this step left them; the bounds are
    // refreshed by the first ray cast that needs them (a drag frame casts none).
    impl_->aabbsStale = true;
}

}  // namespace platform
