#pragma once

// The Bullet backend's own state, shared by the files that implement BulletPhysicsWorld: the
// library's world and what the backend keeps beside it for each body, collider, joint and
// animated group.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "backends/bullet/BulletPhysicsWorld.h"
#include "backends/bullet/ContactPairFilter.h"
#include "backends/bullet/DynamicsWorld.h"
#include "backends/bullet/PointConstraint.h"

namespace platform {

namespace bullet {

inline constexpr float kGravity = -9.81f;
inline constexpr float kDefaultBoxMargin = 0.04f;
/// Longest ray cast; an endless ray would put Bullet's end point at infinity.
inline constexpr float kMaxRayDistance = 100000.0f;
/// How far below the arena's lowest point a body's centre may fall before it is frozen.
inline constexpr float kArenaDrop = 1.0f;
/// How long a body rests (below Bullet's sleeping speeds) before it sleeps, seconds.
inline constexpr float kRestBeforeSleep = 0.25f;
/// Resistance of a body to rolling and spinning where it touches something: without it a limb
/// lying on the floor rolls on for ever and never rests.
inline constexpr float kRollingFriction = 0.05f;
/// Passes of the constraint solver over a step's contacts and links: six keep a held or thrown
/// character whole and cost about a tenth less than the library's ten.
inline constexpr int kSolverIterations = 6;

template <typename Map>
auto* Find(Map& map, std::uint32_t id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

inline std::uint32_t Take(std::uint32_t& next) {
    const std::uint32_t id = next;
    next = next == UINT32_MAX ? 1 : next + 1;
    return id;
}

}  // namespace bullet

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
        /// The centre of mass in the body's own space: Bullet's body frame is the object's
        /// frame moved there.
        btVector3 centre{0, 0, 0};
        std::unique_ptr<btRigidBody> rigid;
        float mass = 1.0f;
        bool kinematic = false;
        bool useGravity = true;
        /// Left the arena: kept where it is as a fixed obstacle, no longer simulated.
        bool frozen = false;
        /// Out of the world until the next step or ray cast lets it in (see EnterWaiting).
        bool waiting = false;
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
        std::unique_ptr<bullet::PointConstraint> constraint;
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

    /// The bodies that EnterWaiting lets in, in the order they were first refiled.
    std::vector<BodyHandle> waiting;
    /// Some bodies moved since the bounds were last refreshed (see Raycast).
    bool aabbsStale = false;
    /// Links came or went since the characters were last told apart (see MarkCharacters).
    bool charactersStale = false;
    /// The arena: the bounds of the static colliders, taken again after they change.
    bool arenaStale = true;
    bool hasArena = false;
    btVector3 arenaMin{0, 0, 0};
    btVector3 arenaMax{0, 0, 0};

    Impl();

    ~Impl();

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    const Body* FindBody(BodyHandle id) const { return bullet::Find(bodies, id); }
    Body* FindBody(BodyHandle id) { return bullet::Find(bodies, id); }

    bool IsHeld(BodyHandle id) const;

    int Group(const Body& body) const;

    /// Diagonal inertia about the body's centre of mass: each collider's own, with the mass
    /// shared by volume, plus its offset from the centre.
    btVector3 Inertia(const Body& body) const;

    /// Applies the body's kind, mass, gravity and layers, taking it out of the world so that
    /// Bullet files it anew when it enters again (static, kinematic and dynamic bodies live in
    /// different lists).
    void Refresh(Body& body, BodyHandle id);
    /// Lets the bodies refiled since the last call into the world, in the order they were first
    /// refiled. A level's bodies are made, given their colliders and grouped, and a caught
    /// character's parts are ungrouped and made dynamic, in runs of calls between two steps;
    /// every entry into the world and exit from it costs the broadphase a proxy. A body enters
    /// once, when the world next steps or casts a ray, and one grouped by then not at all.
    void EnterWaiting();

    /// The bodies joined to `id` by links, `id` included.
    std::vector<BodyHandle> Linked(BodyHandle id) const;

    /// Freezes or thaws `id` with every body linked to it, so that a character stays whole.
    /// A held one is not frozen.
    void SetFrozen(BodyHandle id, bool frozen);

    void TakeArena();

    /// Out of the arena: beyond its walls and lower than their top (so it has fallen past
    /// them, or was never above them), or more than kArenaDrop below its lowest point. There
    /// is no ceiling: a body thrown high comes down first.
    bool OutOfArena(const btVector3& p) const;

    /// Gives the bodies of each character (a set joined by links) one mark, so that they never
    /// collide with each other; a body without links has none.
    void MarkCharacters();

    /// Brings sleep sooner: a body below the sleeping speeds gains rest time faster than the
    /// step, so that kRestBeforeSleep of rest puts it (and its island) to sleep.
    void HastenSleep(float dt);

    /// Freezes the bodies that this step took out of the arena.
    void FreezeLeavers();

    /// Takes the body's centre of mass (its colliders' centre of volume) and shape anew after its
    /// colliders changed, keeping the object where it is and its joints where they hold it. A
    /// single collider is the body's shape itself: the cheapest to test and to pair.
    void Reshape(Body& body, BodyHandle bodyId);

    /// Bullet's frame of the body: its own, or where its group holds it.
    btTransform Frame(const Body& body) const;

    /// The object's pose from Bullet's frame of the body, and back.
    Pose ObjectPose(const Body& body) const;
    static btTransform BodyFrame(const Body& body, const btTransform& object);

    /// Puts each link in the world exactly while neither of its bodies is grouped.
    void SyncLinks();

    /// Gives the group's compound its members' colliders where they are now.
    void RebuildGroup(GroupHandle id);

    /// Lets `id` go from its group: a kinematic body of its own again, where the group held it.
    void Ungroup(Body& body, BodyHandle id);
    /// Ungroup's part for one member: the body leaves its group's list and stands where the
    /// group held it, and the caller rebuilds the group (or destroys it) and syncs the links.
    void Release(Body& body, BodyHandle id);

    /// Wakes every dynamic body, after a change that may take away what one rests on.
    void WakeAll();

    /// Once the last body, collider and group are gone (between levels), the broadphase and the
    /// solver start afresh: their trees, counters and caches would otherwise carry the levels
    /// before into the next one, which would then play differently as the first level of a run
    /// and as the thousandth. Called after every removal.
    void ResetWhenEmpty();

    void Disconnect(Joint& joint);

    /// One implicit spring-damper step on the grab point: the impulse that, applied now, gives
    /// the spring and damper force at the end of the step. Solving for the end state keeps it
    /// stable at any stiffness, mass and step.
    static void PullBySpring(const Joint& joint, btRigidBody& rigid, float dt);

    /// The collision configuration's pools. The library lays each out whole, zeroed and
    /// linked, when the world is made: the defaults (4096 contact manifolds and 4096 collision
    /// algorithms, megabytes of pages) cost a quarter of the headless start-up. A pair past its
    /// pool still works, from the library's allocator, which the PhysicsHeap's pools serve a
    /// block at a time as a level's pairs need them; so the library's own pools are kept to a
    /// few pairs.
    static btDefaultCollisionConstructionInfo PoolSizes();

    bullet::ContactPairFilter pairFilter;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    bullet::DynamicsWorld world;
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

}  // namespace platform
