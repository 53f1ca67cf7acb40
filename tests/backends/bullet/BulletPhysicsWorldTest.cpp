/*
 * Drives BulletPhysicsWorld through the PhysicsWorld interface and checks ray casts, falling and
 * kinematic bodies, drag joints, links, rejected input and repeatable results. A test creates a
 * body, hangs colliders and joints on it by handle, advances the world in fixed steps and reads
 * poses and velocities back. Handle 0 means "none": a collider made with body 0 is static, a drag
 * joint connected to 0 lets go, and a creation that fails returns 0. The parameterized tests take
 * their inputs and expected values from tables of named cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "backends/bullet/BulletPhysicsWorld.h"

namespace {

using platform::BulletPhysicsWorld;
using platform::PhysicsWorld;
using BodyHandle = PhysicsWorld::BodyHandle;
using ColliderHandle = PhysicsWorld::ColliderHandle;
using JointHandle = PhysicsWorld::JointHandle;

// Fifty steps make one second; the step counts and expected distances in the tests rest on this.
constexpr float kDt = 0.02f;
// A mask has one bit per layer, bit n for layer n, so this one admits layers 0 to 31.
constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Sizes are half extents, so 0.5 on each axis is a cube of one metre. The centre is relative to
// the body's origin, which lets one body carry several boxes side by side.
PhysicsWorld::Shape Box(glm::vec3 halfExtents, glm::vec3 center = glm::vec3(0.0f)) {
    PhysicsWorld::Shape shape;
    shape.kind = PhysicsWorld::ShapeKind::Box;
    shape.halfExtents = halfExtents;
    shape.center = center;
    return shape;
}

PhysicsWorld::Shape Sphere(float radius) {
    PhysicsWorld::Shape shape;
    shape.kind = PhysicsWorld::ShapeKind::Sphere;
    shape.radius = radius;
    return shape;
}

// The long axis is the local Y. A capsule therefore has to be turned by 90 degrees about Z to lie
// down, as one of the FallTest cases does.
PhysicsWorld::Shape Capsule(float radius, float height) {
    PhysicsWorld::Shape shape;
    shape.kind = PhysicsWorld::ShapeKind::Capsule;
    shape.radius = radius;
    shape.height = height;
    return shape;
}

// glm::quat takes w first, so the default (1, 0, 0, 0) is no rotation.
PhysicsWorld::Pose At(glm::vec3 position, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    return {position, rotation};
}

// With the defaults the body is dynamic and falls. Passing true for the second argument makes one
// that moves only where it is put, and false for the third makes a dynamic one that floats.
PhysicsWorld::BodySettings Mass(float mass, bool kinematic = false, bool useGravity = true) {
    PhysicsWorld::BodySettings settings;
    settings.mass = mass;
    settings.kinematic = kinematic;
    settings.useGravity = useGravity;
    return settings;
}

glm::vec3 ToWorld(const PhysicsWorld::Pose& pose, glm::vec3 local) {
    return pose.position + pose.rotation * local;
}

// Undoes ToWorld, so the position has to come off before the rotation is turned back. The tests
// use the pair to pin a world point to a body before it moves and to find that same point again
// afterwards.
glm::vec3 ToLocal(const PhysicsWorld::Pose& pose, glm::vec3 world) {
    return glm::inverse(pose.rotation) * (world - pose.position);
}

void Steps(PhysicsWorld& world, int count) {
    for (int i = 0; i < count; ++i) {
        world.Step(kDt);
    }
}

/// Names a table's test after its case.
struct CaseName {
    // Works for any case type with a `name` member. GoogleTest requires the names to be unique
    // within a suite and made of letters and digits, so a name with a space or a dash would be
    // refused.
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
        return param.param.name;
    }
};

// Both arguments are copied first, so each is evaluated once even though the message uses it
// again. The comparison admits equality, so a tolerance of 0 demands an exact match, and a NaN in
// either vector fails because it compares false. The loop makes the macro a single statement.
#define EXPECT_VEC_NEAR(actual, expected, tolerance)                                        \
    do {                                                                                    \
        const glm::vec3 a_ = (actual);                                                      \
        const glm::vec3 e_ = (expected);                                                    \
        EXPECT_LE(glm::length(a_ - e_), (tolerance))                                        \
            << "actual (" << a_.x << ", " << a_.y << ", " << a_.z << ") expected (" << e_.x \
            << ", " << e_.y << ", " << e_.z << ")";                                         \
    } while (false)

/// A world with a 20 m floor whose top is at y = 0.
class PhysicsFixture : public ::testing::Test {
  protected:
    // With no body the pose is in world coordinates. The box is 0.5 m thick on either side of its
    // centre, so a centre at y = -0.5 brings the top to 0.
    PhysicsFixture() {
        floor_ = world_.CreateCollider(Box({10.0f, 0.5f, 10.0f}), 0, 0, At({0, -0.5f, 0}));
    }

    // The body comes first because the collider needs its handle. A box placed with its centre at
    // its own half height starts out touching the floor, which several tests use to skip the fall.
    BodyHandle AddBox(glm::vec3 position, glm::vec3 halfExtents, float mass = 1.0f) {
        const BodyHandle body = world_.CreateBody(Mass(mass), At(position));
        world_.CreateCollider(Box(halfExtents), 0, body, {});
        return body;
    }

    BulletPhysicsWorld world_;
    ColliderHandle floor_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Ray casts

enum class Target { None, NearBox, FarBox, FirstPart, SecondPart, TopLayerBox };

// One ray and what it should meet. With Target::None the point and normal are not looked at, so
// those cases leave them empty.
struct RayCase {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    float maxDistance;
    std::uint32_t layerMask;
    Target target;
    glm::vec3 point;
    glm::vec3 normal;
};

// GoogleTest finds this overload through the argument's type and prints the case by name;
// otherwise it would dump the raw bytes of the struct. The other case types have one for the same
// reason.
void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

/// Along +Z from the origin: a box on a body on layer 1 at z = 5, a static box on layer 2 at
/// z = 10. At x = 5 a body with two boxes, layer 4 at its origin and layer 5 two metres on.
/// At x = -5 a static box on layer 31.
class RaycastTest : public ::testing::TestWithParam<RayCase> {
  protected:
    // The bodies are kinematic, so they stay put, and the world is not stepped in this suite: a
    // ray has to see colliders that were only just created.
    RaycastTest() {
        const BodyHandle near = world_.CreateBody(Mass(1.0f, true), At({0, 0, 5}));
        targets_[Target::NearBox] = world_.CreateCollider(Box(glm::vec3(0.5f)), 1, near, {});
        targets_[Target::FarBox] =
            world_.CreateCollider(Box(glm::vec3(0.5f)), 2, 0, At({0, 0, 10}));
        const BodyHandle parts = world_.CreateBody(Mass(1.0f, true), At({5, 0, 0}));
        targets_[Target::FirstPart] = world_.CreateCollider(Box(glm::vec3(0.5f)), 4, parts, {});
        // The box is centred two metres from its body's origin and spans z = 1.5 to 2.5, while the
        // first part spans -0.5 to 0.5. A ray along Z therefore meets the first part unless the
        // mask leaves layer 4 out.
        targets_[Target::SecondPart] =
            world_.CreateCollider(Box(glm::vec3(0.5f), {0, 0, 2}), 5, parts, {});
        targets_[Target::TopLayerBox] =
            world_.CreateCollider(Box(glm::vec3(0.5f)), 31, 0, At({-5, 0, 0}));
    }

    BulletPhysicsWorld world_;
    std::map<Target, ColliderHandle> targets_;
};

TEST_P(RaycastTest, ReportsTheNearestColliderOnAMaskedLayerWithinReach) {
    const RayCase& c = GetParam();
    const std::optional<PhysicsWorld::RaycastHit> hit =
        world_.Raycast(c.origin, c.direction, c.maxDistance, c.layerMask);
    if (c.target == Target::None) {
        EXPECT_FALSE(hit.has_value());
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, targets_.at(c.target));
    EXPECT_VEC_NEAR(hit->point, c.point, 0.01f);
    EXPECT_VEC_NEAR(hit->normal, c.normal, 0.01f);
    // The distance is in metres from the ray's origin, not a fraction of its reach: it is 4.5 for
    // the near box whether the ray may go 100 m or 4.6 m.
    EXPECT_NEAR(hit->distance, glm::length(c.point - c.origin), 0.01f);
}

constexpr glm::vec3 kForward{0, 0, 1};
constexpr glm::vec3 kTowardOrigin{0, 0, -1};

INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastTest,
    ::testing::Values(
        RayCase{"NearestOfTwo",
                {0, 0, 0},
                kForward,
                100,
                kAllLayers,
                Target::NearBox,
                {0, 0, 4.5f},
                kTowardOrigin},
        RayCase{"MaskSkipsTheNearLayer",
                {0, 0, 0},
                kForward,
                100,
                1u << 2,
                Target::FarBox,
                {0, 0, 9.5f},
                kTowardOrigin},
        RayCase{
            "ReachShortOfTheNearBox", {0, 0, 0}, kForward, 4.4f, kAllLayers, Target::None, {}, {}},
        RayCase{"ReachJustPastTheNearBox",
                {0, 0, 0},
                kForward,
                4.6f,
                kAllLayers,
                Target::NearBox,
                {0, 0, 4.5f},
                kTowardOrigin},
        RayCase{"PointingAway", {0, 0, 0}, kTowardOrigin, 100, kAllLayers, Target::None, {}, {}},
        RayCase{"MaskWithoutAnyCollider", {0, 0, 0}, kForward, 100, 1u << 7, Target::None, {}, {}},
        RayCase{"FromAbove",
                {0, 5, 10},
                {0, -1, 0},
                100,
                kAllLayers,
                Target::FarBox,
                {0, 0.5f, 10},
                {0, 1, 0}},
        RayCase{"FirstColliderOfABody",
                {5, 0, -5},
                kForward,
                100,
                kAllLayers,
                Target::FirstPart,
                {5, 0, -0.5f},
                kTowardOrigin},
        RayCase{"MaskPassesThroughOneColliderOfABody",
                {5, 0, -5},
                kForward,
                100,
                1u << 5,
                Target::SecondPart,
                {5, 0, 1.5f},
                kTowardOrigin},
        RayCase{"TopLayer",
                {-5, 0, -5},
                kForward,
                100,
                1u << 31,
                Target::TopLayerBox,
                {-5, 0, -0.5f},
                kTowardOrigin},
        RayCase{"ZeroDirection", {0, 0, 0}, {0, 0, 0}, 100, kAllLayers, Target::None, {}, {}},
        RayCase{"NanReach", {0, 0, 0}, kForward, kNan, kAllLayers, Target::None, {}, {}},
        RayCase{"EndlessReach",
                {0, 0, 0},
                kForward,
                std::numeric_limits<float>::infinity(),
                kAllLayers,
                Target::NearBox,
                {0, 0, 4.5f},
                kTowardOrigin}),
    CaseName());

TEST_F(PhysicsFixture, RaycastFindsBodiesAndStaticCollidersWhereTheyWereMovedTo) {
    // Without gravity, so that the box is still at y = 1 after the steps and the rays at that
    // height can meet it.
    const BodyHandle body = world_.CreateBody(Mass(1.0f, false, false), At({0, 1, 5}));
    const ColliderHandle box = world_.CreateCollider(Box(glm::vec3(0.5f)), 3, body, {});
    const ColliderHandle wall = world_.CreateCollider(Box(glm::vec3(0.5f)), 4, 0, At({0, 1, 20}));
    // Lets the world settle both objects at their first places. The moves that follow must then
    // replace positions already in use, and no step comes between them and the rays.
    Steps(world_, 5);

    world_.SetBodyPose(body, At({3, 1, 5}));
    world_.SetStaticColliderPose(wall, At({3, 1, 30}));

    // Both old places lie on this ray, so a hit would mean that one of the colliders was left
    // behind.
    EXPECT_FALSE(world_.Raycast({0, 1, 0}, kForward, 100, (1u << 3) | (1u << 4)).has_value());
    const auto onBody = world_.Raycast({3, 1, 0}, kForward, 100, 1u << 3);
    ASSERT_TRUE(onBody.has_value());
    EXPECT_EQ(onBody->collider, box);
    EXPECT_NEAR(onBody->point.z, 4.5f, 0.01f);
    const auto onWall = world_.Raycast({3, 1, 0}, kForward, 100, 1u << 4);
    ASSERT_TRUE(onWall.has_value());
    EXPECT_EQ(onWall->collider, wall);
    EXPECT_NEAR(onWall->point.z, 29.5f, 0.01f);

    // Removes the shape only; its body lives on, but a ray has nothing left to meet there.
    world_.DestroyCollider(box);
    EXPECT_FALSE(world_.Raycast({3, 1, 0}, kForward, 10, 1u << 3).has_value());
}

// ---------------------------------------------------------------------------------------------
// Bodies

struct ImpulseCase {
    const char* name;
    float mass;
    bool kinematic;
    glm::vec3 impulse;
    glm::vec3 velocity;
};

void PrintTo(const ImpulseCase& c, std::ostream* os) {
    *os << c.name;
}

class ImpulseTest : public ::testing::TestWithParam<ImpulseCase> {};

// There is no step between the impulse and the reading, so gravity has no part in the result. An
// impulse of (4, 0, -2) on 2 kg gives (2, 0, -1) m/s.
TEST_P(ImpulseTest, ChangesVelocityByImpulseOverMassAtOnce) {
    const ImpulseCase& c = GetParam();
    BulletPhysicsWorld world;
    const BodyHandle body = world.CreateBody(Mass(c.mass, c.kinematic), At({0, 2, 0}));
    world.CreateCollider(Sphere(0.3f), 0, body, {});

    world.ApplyImpulse(body, c.impulse);

    // Holds for the kinematic case too: the body reports the mass it was given although an impulse
    // does not move it.
    EXPECT_FLOAT_EQ(world.GetMass(body), c.mass);
    EXPECT_VEC_NEAR(world.GetVelocity(body), c.velocity, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImpulseTest,
    ::testing::Values(ImpulseCase{"TwoKilograms", 2.0f, false, {4, 0, -2}, {2, 0, -1}},
                      ImpulseCase{"HalfAKilogram", 0.5f, false, {0, 1, 3}, {0, 2, 6}},
                      ImpulseCase{"KinematicIgnoresIt", 2.0f, true, {4, 0, -2}, {0, 0, 0}}),
    CaseName());

// The rest height is that of the body's origin, not of the collider's centre. A box of half height
// 0.5 centred 0.5 above the origin stands with its origin on the floor, at height 0.
struct RestCase {
    const char* name;
    PhysicsWorld::Shape shape;
    glm::quat rotation;
    float restHeight;
};

void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.name;
}

class FallTest : public PhysicsFixture, public ::testing::WithParamInterface<RestCase> {};

TEST_P(FallTest, DynamicBodyFallsOntoTheFloorAndRests) {
    const RestCase& c = GetParam();
    const BodyHandle body = world_.CreateBody(Mass(1.0f), At({0, 3, 0}, c.rotation));
    world_.CreateCollider(c.shape, 0, body, {});

    // After 0.2 s of free fall the body has dropped about 0.2 m and moves at about 1.96 m/s. The
    // looser limits only show that it is on its way down.
    Steps(world_, 10);
    EXPECT_LT(world_.GetBodyPose(body).position.y, 2.9f);
    EXPECT_LT(world_.GetVelocity(body).y, -1.0f);
    // This makes three seconds in all. The fall takes less than one, and the rest is for any
    // bounce to die down.
    Steps(world_, 140);

    const PhysicsWorld::Pose pose = world_.GetBodyPose(body);
    EXPECT_VEC_NEAR(pose.position, glm::vec3(0, c.restHeight, 0), 0.03f);
    EXPECT_LT(glm::length(world_.GetVelocity(body)), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FallTest,
    ::testing::Values(RestCase{"Box", Box(glm::vec3(0.5f)), glm::quat(1, 0, 0, 0), 0.5f},
                      RestCase{"Sphere", Sphere(0.3f), glm::quat(1, 0, 0, 0), 0.3f},
                      RestCase{"CapsuleLyingDown", Capsule(0.25f, 1.5f),
                               glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)), 0.25f},
                      RestCase{"BoxAboveItsOrigin", Box(glm::vec3(0.5f), {0, 0.5f, 0}),
                               glm::quat(1, 0, 0, 0), 0.0f}),
    CaseName());

TEST_F(PhysicsFixture, KinematicBodyStaysWhereSetThenFallsOnceDynamic) {
    const BodyHandle body = world_.CreateBody(Mass(1.0f, true), At({0, 2, 0}));
    world_.CreateCollider(Box(glm::vec3(0.25f)), 0, body, {});

    // One second in which gravity would have brought a dynamic body to the floor.
    Steps(world_, 50);
    EXPECT_VEC_NEAR(world_.GetBodyPose(body).position, glm::vec3(0, 2, 0), 1e-6f);

    // An animation moves it at (1, 1, 0) m/s; it is where it was put after every step.
    for (int i = 1; i <= 50; ++i) {
        // Each step moves it 0.02 m on X and on Y in 0.02 s, which is where the expected 1 m/s
        // comes from.
        const glm::vec3 at{0.02f * static_cast<float>(i), 2 + 0.02f * static_cast<float>(i), 0};
        world_.SetBodyPose(body, At(at));
        world_.Step(kDt);
        ASSERT_LE(glm::length(world_.GetBodyPose(body).position - at), 1e-5f) << "step " << i;
    }
    // No velocity was ever set: it has to be derived from the successive poses.
    EXPECT_VEC_NEAR(world_.GetVelocity(body), glm::vec3(1, 1, 0), 1e-3f);

    // The change keeps the pose but drops the animation's velocity, so the body starts its fall
    // from rest at (1, 3, 0).
    world_.SetKinematic(body, false);
    EXPECT_VEC_NEAR(world_.GetBodyPose(body).position, glm::vec3(1, 3, 0), 1e-6f);
    EXPECT_VEC_NEAR(world_.GetVelocity(body), glm::vec3(0.0f), 1e-6f);
    Steps(world_, 25);
    // Free fall for half a second drops 1.23 m.
    EXPECT_NEAR(world_.GetBodyPose(body).position.y, 3.0f - 1.23f, 0.1f);
    // Had the 1 m/s from the animation survived, half a second would have carried the body 0.5 m
    // sideways.
    EXPECT_NEAR(world_.GetBodyPose(body).position.x, 1.0f, 1e-4f);
}

TEST_F(PhysicsFixture, KinematicBodyPushesDynamicBodies) {
    const BodyHandle crate = AddBox({0, 0.25f, 0}, glm::vec3(0.25f));
    const BodyHandle paddle = world_.CreateBody(Mass(1.0f, true), At({-1, 0.5f, 0}));
    world_.CreateCollider(Box({0.1f, 0.5f, 0.5f}), 0, paddle, {});
    Steps(world_, 20);

    // In two seconds the paddle goes from x = -1 to 1, meeting the crate on the way. A crate of
    // half width 0.25 that touches the paddle's front at 1.1 has its centre at 1.35, so the limit
    // of 1.3 allows a slight overlap.
    for (int i = 1; i <= 100; ++i) {
        world_.SetBodyPose(paddle, At({-1.0f + 0.02f * static_cast<float>(i), 0.5f, 0}));
        world_.Step(kDt);
    }

    // The paddle front ends at x = 1.1; the crate is ahead of it, not left behind.
    EXPECT_GT(world_.GetBodyPose(crate).position.x, 1.3f);
    // The push goes one way: the crate's resistance does not move the paddle off its set pose.
    EXPECT_VEC_NEAR(world_.GetBodyPose(paddle).position, glm::vec3(1, 0.5f, 0), 1e-5f);
}

// ---------------------------------------------------------------------------------------------
// Drag joint and links

struct DragCase {
    const char* name;
    PhysicsWorld::JointSettings settings;
};

void PrintTo(const DragCase& c, std::ostream* os) {
    *os << c.name;
}

PhysicsWorld::JointSettings Spring(float spring, float damper) {
    PhysicsWorld::JointSettings settings;
    settings.kind = PhysicsWorld::JointKind::Spring;
    settings.spring = spring;
    settings.damper = damper;
    return settings;
}

PhysicsWorld::JointSettings PointToPoint() {
    PhysicsWorld::JointSettings settings;
    settings.kind = PhysicsWorld::JointKind::PointToPoint;
    return settings;
}

/// A firm hold: most of the error closed each step, capped, and the body damped while held.
PhysicsWorld::JointSettings FirmPointToPoint() {
    PhysicsWorld::JointSettings settings = PointToPoint();
    settings.tau = 0.9f;
    settings.impulseClamp = 30.0f;
    settings.heldLinearDamping = 0.8f;
    settings.heldAngularDamping = 0.9f;
    return settings;
}

class DragTest : public PhysicsFixture, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, PullsTheGrabPointToAMovedAnchorAndLetsGo) {
    // A one-metre cube standing on the floor with its top at y = 1, so the grab point (0, 1, 0) is
    // the middle of its upper face.
    const BodyHandle crate = AddBox({0, 0.5f, 0}, glm::vec3(0.5f));
    // Long enough at rest for the crate to fall asleep.
    Steps(world_, 150);
    const glm::vec3 grab{0, 1, 0};
    // Taken from the pose after the rest, since the crate may have settled a little from where it
    // was placed.
    const glm::vec3 grabLocal = ToLocal(world_.GetBodyPose(crate), grab);
    const JointHandle joint = world_.CreateDragJoint(GetParam().settings, grab);
    // Connecting has to wake the sleeping crate; if it slept on, the anchor would move away
    // without it.
    world_.ConnectDragJoint(joint, crate, grab);

    // The finger drags the anchor up and aside over half a second, then holds it there.
    const glm::vec3 anchor{1, 3.5f, 0.5f};
    // The blend reaches 1 at i = 25. The first 25 steps thus carry the anchor along and the other
    // 25 leave it still, for the crate to catch up.
    for (int i = 1; i <= 50; ++i) {
        const float t = std::min(static_cast<float>(i) / 25.0f, 1.0f);
        world_.SetDragAnchor(joint, glm::mix(grab, anchor, t));
        world_.Step(kDt);
    }
    // The tolerance has to cover the spring as well, which hangs below its anchor: 1 kg on a
    // stiffness of 300 sags by 9.81 / 300, about 0.03 m.
    EXPECT_VEC_NEAR(ToWorld(world_.GetBodyPose(crate), grabLocal), anchor, 0.1f);
    // While a body is held, the drag point is the grabbed spot on that body and not the anchor it
    // is pulled toward.
    EXPECT_VEC_NEAR(world_.GetDragPoint(joint), ToWorld(world_.GetBodyPose(crate), grabLocal),
                    1e-4f);

    // Body 0 lets go but keeps the joint, whose drag point then falls back to the anchor.
    world_.ConnectDragJoint(joint, 0, {});
    EXPECT_VEC_NEAR(world_.GetDragPoint(joint), anchor, 1e-6f);
    // The crate keeps the speed it had on release. The comparison below would fail if the joint
    // went on pulling, or if the damping of the firm hold outlasted it.
    const glm::vec3 released = world_.GetVelocity(crate);
    Steps(world_, 10);
    // Free flight: gravity alone changes the velocity, by 1.96 m/s in 0.2 s.
    EXPECT_VEC_NEAR(world_.GetVelocity(crate), released + glm::vec3(0, -9.81f * 0.2f, 0), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DragTest,
                         ::testing::Values(DragCase{"PointToPoint", PointToPoint()},
                                           DragCase{"FirmPointToPoint", FirmPointToPoint()},
                                           DragCase{"Spring", Spring(300.0f, 20.0f)}),
                         CaseName());

struct SpringCase {
    const char* name;
    float mass;
    float spring;
    float damper;
};

void PrintTo(const SpringCase& c, std::ostream* os) {
    *os << c.name;
}

class SpringTest : public ::testing::TestWithParam<SpringCase> {};

TEST_P(SpringTest, HoldsTheGrabPointAtItsSagUnderTheAnchorWithoutBlowingUp) {
    const SpringCase& c = GetParam();
    // There is no floor here, so the spring alone keeps the body from falling.
    BulletPhysicsWorld world;
    const BodyHandle body = world.CreateBody(Mass(c.mass), At({0, 0, 0}));
    world.CreateCollider(Box(glm::vec3(0.2f)), 0, body, {});
    // A corner grab: the spring drives the body's turning too.
    const glm::vec3 grab{0.2f, 0.2f, 0.2f};
    const glm::vec3 anchor{1, 1, 0};
    const JointHandle joint = world.CreateDragJoint(Spring(c.spring, c.damper), grab);
    world.ConnectDragJoint(joint, body, grab);
    world.SetDragAnchor(joint, anchor);
    // The spring is at rest where its pull equals the weight, a distance of m g / k under the
    // anchor: 0.98 m for 5 kg on a stiffness of 50, but only 1 cm for 0.5 kg on 500.
    const glm::vec3 rest = anchor - glm::vec3(0, c.mass * 9.81f / c.spring, 0);

    // The first second gives the early peak and the last of the six seconds the late values; what
    // lies between is not judged. For the light, soft case the grab point starts 1.08 m from rest,
    // so the speed limit checked at the end is 1.08 * sqrt(50 / 0.5), about 10.8 m/s.
    float fastestEarly = 0.0f;
    float fastestLate = 0.0f;
    float farthestLate = 0.0f;
    for (int i = 0; i < 300; ++i) {
        world.Step(kDt);
        const float speed = glm::length(world.GetVelocity(body));
        if (i < 50) {
            fastestEarly = std::max(fastestEarly, speed);
        } else if (i >= 250) {
            fastestLate = std::max(fastestLate, speed);
            const glm::vec3 at = ToWorld(world.GetBodyPose(body), grab);
            farthestLate = std::max(farthestLate, glm::length(at - rest));
        }
    }

    // The body still swings about the grab point, but the point itself stays put.
    EXPECT_LT(farthestLate, 0.06f);
    EXPECT_LT(fastestLate, 0.5f * fastestEarly);
    // No step may give more than the stretch can: k x^2 = m v^2 bounds the speed.
    EXPECT_LT(fastestEarly, glm::length(rest - grab) * std::sqrt(c.spring / c.mass));
}

INSTANTIATE_TEST_SUITE_P(Cases, SpringTest,
                         ::testing::Values(SpringCase{"LightSoft", 0.5f, 50.0f, 5.0f},
                                           SpringCase{"LightStiff", 0.5f, 500.0f, 16.0f},
                                           SpringCase{"HeavySoft", 5.0f, 50.0f, 16.0f},
                                           SpringCase{"HeavyStiff", 5.0f, 500.0f, 50.0f}),
                         CaseName());

TEST_F(PhysicsFixture, ReconnectingTheDragJointLetsTheFormerBodyGo) {
    const BodyHandle first = AddBox({0, 3, 0}, glm::vec3(0.25f));
    const BodyHandle second = AddBox({2, 0.25f, 0}, glm::vec3(0.25f));
    const JointHandle joint = world_.CreateDragJoint(PointToPoint(), {0, 3, 0});
    world_.ConnectDragJoint(joint, first, {0, 3, 0});
    // Half a second of holding: a body not held would have dropped 1.23 m by now.
    Steps(world_, 25);
    EXPECT_NEAR(world_.GetBodyPose(first).position.y, 3.0f, 0.02f);

    // No release comes first. Connecting the second body must by itself end the hold on the first,
    // which then has one second for a fall of 2.75 m that takes about 0.75 s.
    world_.ConnectDragJoint(joint, second, {2, 0.5f, 0});
    world_.SetDragAnchor(joint, {2, 2, 0});
    Steps(world_, 50);

    EXPECT_NEAR(world_.GetBodyPose(first).position.y, 0.25f, 0.03f);
    // The box is held by its top, so with the anchor at y = 2 its centre heads for 1.75. It
    // started at 0.25, and passing 1.0 proves the pull.
    EXPECT_GT(world_.GetBodyPose(second).position.y, 1.0f);
}

TEST_F(PhysicsFixture, LinkedBodiesStayJoinedWhileOneIsPulled) {
    const BodyHandle a = AddBox({0, 3, 0}, glm::vec3(0.25f));
    const BodyHandle b = AddBox({0.5f, 3, 0}, glm::vec3(0.25f));
    // The point where the two boxes touch: one ends and the other begins at x = 0.25. It is noted
    // in both local frames before anything moves, so that any later distance between the two is a
    // gap in the link.
    const glm::vec3 pivot{0.25f, 3, 0};
    const glm::vec3 pivotInA = ToLocal(world_.GetBodyPose(a), pivot);
    const glm::vec3 pivotInB = ToLocal(world_.GetBodyPose(b), pivot);
    ASSERT_NE(world_.CreateLink(a, b, pivot), 0u);
    const JointHandle drag = world_.CreateDragJoint(PointToPoint(), {0, 3, 0});
    world_.ConnectDragJoint(drag, a, {0, 3, 0});

    // The largest gap over all steps, so that a joint which opens in a fast turn and closes again
    // is still noticed.
    float widest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        const float t = static_cast<float>(i) * kDt;
        // The anchor swings 1.5 m to either side at up to 4.5 m/s while climbing 0.5 m/s, so the
        // link has to hold through hard reversals.
        world_.SetDragAnchor(drag, {1.5f * std::sin(3.0f * t), 3 + 0.5f * t, 0});
        world_.Step(kDt);
        const glm::vec3 atA = ToWorld(world_.GetBodyPose(a), pivotInA);
        const glm::vec3 atB = ToWorld(world_.GetBodyPose(b), pivotInB);
        widest = std::max(widest, glm::length(atA - atB));
    }

    EXPECT_LT(widest, 0.05f);
    // B hangs off A instead of falling: it was carried along.
    EXPECT_GT(world_.GetBodyPose(b).position.y, 2.0f);
}

TEST(BulletPhysicsWorldLinks, LinkedPairDoesNotCollideButAnUnlinkedOneDoes) {
    BulletPhysicsWorld world;
    // Two cubes 0.5 m wide with centres 0.3 m apart, overlapping by 0.2 m. They float, so only
    // contact between them can move them, and the pairs are placed 5 m apart on Z to keep out of
    // each other's way.
    auto overlapping = [&world](float z) {
        const BodyHandle a = world.CreateBody(Mass(1.0f, false, false), At({0, 0, z}));
        world.CreateCollider(Box(glm::vec3(0.25f)), 0, a, {});
        const BodyHandle b = world.CreateBody(Mass(1.0f, false, false), At({0.3f, 0, z}));
        world.CreateCollider(Box(glm::vec3(0.25f)), 0, b, {});
        return std::pair{a, b};
    };
    const auto [linkedA, linkedB] = overlapping(0);
    const auto [looseA, looseB] = overlapping(5);
    world.CreateLink(linkedA, linkedB, {0.15f, 0, 0});

    Steps(world, 50);

    EXPECT_VEC_NEAR(world.GetBodyPose(linkedA).position, glm::vec3(0, 0, 0), 1e-4f);
    EXPECT_VEC_NEAR(world.GetBodyPose(linkedB).position, glm::vec3(0.3f, 0, 0), 1e-4f);
    const float looseGap =
        world.GetBodyPose(looseB).position.x - world.GetBodyPose(looseA).position.x;
    // Boxes pushed fully apart would have their centres 0.5 m from each other; 0.45 tolerates a
    // little overlap that remains.
    EXPECT_GT(looseGap, 0.45f);
}

// ---------------------------------------------------------------------------------------------
// Handles and bad input

TEST_F(PhysicsFixture, UnknownAndDestroyedHandlesAreIgnored) {
    const BodyHandle body = AddBox({0, 1, 0}, glm::vec3(0.25f));
    const JointHandle joint = world_.CreateDragJoint(PointToPoint(), {0, 1, 0});
    const ColliderHandle collider = world_.CreateCollider(Sphere(1), 0, 0, At({5, 0, 0}));
    world_.DestroyBody(body);
    world_.DestroyJoint(joint);
    world_.DestroyCollider(collider);
    // Made after the others are destroyed. If it were given the old body's handle, the calls below
    // on `body` would act on this box, and the zero mass expected there would fail.
    const BodyHandle other = AddBox({0, 0.25f, 0}, glm::vec3(0.25f));

    // Three kinds of bad handle: one already destroyed, the null handle and one never given out.
    // Reads return zeros, writes do nothing and links are refused with the bad handle at either
    // end.
    for (const BodyHandle gone : {body, 0u, 9999u}) {
        EXPECT_VEC_NEAR(world_.GetBodyPose(gone).position, glm::vec3(0.0f), 0.0f);
        EXPECT_EQ(world_.GetMass(gone), 0.0f);
        EXPECT_VEC_NEAR(world_.GetVelocity(gone), glm::vec3(0.0f), 0.0f);
        world_.SetBodyPose(gone, At({1, 1, 1}));
        world_.SetKinematic(gone, true);
        world_.SetVelocity(gone, {1, 0, 0});
        world_.ApplyImpulse(gone, {1, 0, 0});
        EXPECT_EQ(world_.CreateLink(gone, other, {}), 0u);
        EXPECT_EQ(world_.CreateLink(other, gone, {}), 0u);
        world_.DestroyBody(gone);
    }
    // A destroyed body must not be taken for "no body", which would leave a static box in the
    // world.
    EXPECT_EQ(world_.CreateCollider(Box(glm::vec3(0.5f)), 0, body, {}), 0u);
    // A body cannot be linked to itself.
    EXPECT_EQ(world_.CreateLink(other, other, {}), 0u);
    for (const JointHandle gone : {joint, 0u, 9999u}) {
        world_.SetDragAnchor(gone, {0, 5, 0});
        world_.ConnectDragJoint(gone, other, {0, 0.5f, 0});
        world_.DestroyJoint(gone);
    }
    for (const ColliderHandle gone : {collider, 0u, 9999u}) {
        world_.SetStaticColliderPose(gone, At({0, 5, 0}));
        world_.DestroyCollider(gone);
    }
    Steps(world_, 25);

    // The floor is still there and the other box still rests on it, untouched.
    EXPECT_TRUE(world_.Raycast({0, 1, 0}, {0, -1, 0}, 2, kAllLayers).has_value());
    // The destroyed sphere reached up to y = 1 here. The ray ends at y = 0.5, low enough to have
    // met it but short of the floor.
    EXPECT_FALSE(world_.Raycast({5, 3, 0}, {0, -1, 0}, 2.5f, kAllLayers).has_value());
    EXPECT_VEC_NEAR(world_.GetBodyPose(other).position, glm::vec3(0, 0.25f, 0), 0.03f);
}

TEST_F(PhysicsFixture, DestroyingAHeldOrLinkedBodyFreesItsJoints) {
    const BodyHandle held = AddBox({0, 2, 0}, glm::vec3(0.25f));
    const BodyHandle hanging = AddBox({0.5f, 2, 0}, glm::vec3(0.25f));
    const JointHandle link = world_.CreateLink(held, hanging, {0.25f, 2, 0});
    const JointHandle drag = world_.CreateDragJoint(Spring(300, 20), {0, 2, 0});
    world_.ConnectDragJoint(drag, held, {0, 2, 0});
    Steps(world_, 10);

    // Ends the hold of both joints on this body. The other box then falls freely for half a
    // second, about 1.2 m from a height near 2, which takes it below 1.0.
    world_.DestroyBody(held);
    // The drag joint outlives its body; moving its anchor while it holds nothing must do no harm.
    world_.SetDragAnchor(drag, {0, 3, 0});
    Steps(world_, 25);
    EXPECT_LT(world_.GetBodyPose(hanging).position.y, 1.0f);
    // The link's handle can still be passed in after one of its bodies is gone.
    world_.DestroyJoint(link);

    // The drag joint still works with another body.
    const BodyHandle next = AddBox({3, 0.25f, 0}, glm::vec3(0.25f));
    world_.ConnectDragJoint(drag, next, {3, 0.5f, 0});
    world_.SetDragAnchor(drag, {3, 2, 0});
    Steps(world_, 50);
    EXPECT_GT(world_.GetBodyPose(next).position.y, 1.0f);
}

TEST_F(PhysicsFixture, NonFiniteInputChangesNothing) {
    const BodyHandle body = AddBox({0, 2, 0}, glm::vec3(0.25f));
    // The body is now in mid-fall with a speed of its own, so a call that reset it to zero would
    // show as well as one that spoiled it.
    Steps(world_, 5);
    const PhysicsWorld::Pose before = world_.GetBodyPose(body);
    const glm::vec3 velocity = world_.GetVelocity(body);

    EXPECT_EQ(world_.CreateBody(Mass(1.0f), At({kNan, 0, 0})), 0u);
    EXPECT_EQ(world_.CreateCollider(Box(glm::vec3(0.5f)), 0, 0, At({0, kNan, 0})), 0u);
    EXPECT_EQ(world_.CreateDragJoint(PointToPoint(), {0, 0, kNan}), 0u);
    world_.SetBodyPose(body, At({0, kNan, 0}));
    world_.SetVelocity(body, {kNan, 0, 0});
    world_.ApplyImpulse(body, {0, 0, kNan});
    // A time step that is NaN, zero or negative leaves the world as it was. The exact comparisons
    // below would catch even a tiny advance.
    world_.Step(kNan);
    world_.Step(0.0f);
    world_.Step(-kDt);

    EXPECT_EQ(world_.GetBodyPose(body).position, before.position);
    EXPECT_EQ(world_.GetVelocity(body), velocity);
    // The world still works afterwards: the body finishes its fall and comes to rest.
    Steps(world_, 100);
    EXPECT_NEAR(world_.GetBodyPose(body).position.y, 0.25f, 0.03f);
}

// ---------------------------------------------------------------------------------------------
// Determinism

struct Scene {
    // Handles in the order of creation; the drive functions pick bodies and joints by index.
    std::vector<BodyHandle> bodies;
    std::vector<JointHandle> joints;
};

// A scenario as two plain functions. They keep no state of their own, so the world, the scene and
// the step index decide each command and two worlds can be driven alike.
struct DeterminismCase {
    const char* name;
    void (*build)(PhysicsWorld&, Scene&);
    /// Called before each step with the step's index.
    void (*drive)(PhysicsWorld&, Scene&, int);
};

void PrintTo(const DeterminismCase& c, std::ostream* os) {
    *os << c.name;
}

void BuildFloor(PhysicsWorld& world) {
    world.CreateCollider(Box({10.0f, 0.5f, 10.0f}), 0, 0, At({0, -0.5f, 0}));
}

// Boxes and spheres in turn, from 0.5 to 3 kg, each shifted and tilted more than the one below:
// the sixth is at (0.35, 3.25, -0.25), turned by 0.5 rad. The uneven pile brings contacts between
// different shapes and masses.
void BuildStack(PhysicsWorld& world, Scene& scene) {
    BuildFloor(world);
    for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i);
        const BodyHandle body = world.CreateBody(
            Mass(0.5f + 0.5f * f),
            At({0.07f * f, 0.5f + 0.55f * f, -0.05f * f}, glm::angleAxis(0.1f * f, kForward)));
        world.CreateCollider(i % 2 == 0 ? Box({0.3f, 0.25f, 0.3f}) : Sphere(0.25f), 0, body, {});
        scene.bodies.push_back(body);
    }
}

void DriveNothing(PhysicsWorld&, Scene&, int) {}

void BuildDrag(PhysicsWorld& world, Scene& scene) {
    BuildFloor(world);
    const BodyHandle body = world.CreateBody(Mass(2.0f), At({0, 0.3f, 0}));
    world.CreateCollider(Box({0.4f, 0.3f, 0.2f}), 0, body, {});
    // A second collider on the same body and another layer, so that compound bodies are part of
    // the comparison.
    world.CreateCollider(Sphere(0.2f), 1, body, {});
    scene.bodies.push_back(body);
    scene.joints.push_back(world.CreateDragJoint(Spring(120, 8), {0.2f, 0.6f, 0}));
    world.ConnectDragJoint(scene.joints[0], body, {0.2f, 0.6f, 0});
}

// The anchor follows the step index alone. After four seconds the body is let go and pushed once,
// gaining 1.5 m/s on X from an impulse of 3 on 2 kg; from then on the anchor moves with nothing
// attached.
void DriveDrag(PhysicsWorld& world, Scene& scene, int step) {
    const float t = static_cast<float>(step) * kDt;
    world.SetDragAnchor(scene.joints[0], {std::cos(2 * t), 1.5f + std::sin(3 * t), 0.5f});
    if (step == 200) {
        world.ConnectDragJoint(scene.joints[0], 0, {});
        world.ApplyImpulse(scene.bodies[0], {3, 2, -1});
    }
}

// A chain of four kinematic capsules 0.5 m apart, from y = 2.5 down to 1.0, linked halfway between
// neighbours. The drag joint is created here but holds nothing until DriveRagdoll connects it.
void BuildRagdoll(PhysicsWorld& world, Scene& scene) {
    BuildFloor(world);
    for (int i = 0; i < 4; ++i) {
        const float y = 2.5f - 0.5f * static_cast<float>(i);
        const BodyHandle part = world.CreateBody(Mass(1.0f, true), At({0.1f * i, y, 0}));
        world.CreateCollider(Capsule(0.1f, 0.5f), 2, part, {});
        // The first part has no predecessor to link to, and the list is still empty then.
        if (i > 0) {
            world.CreateLink(scene.bodies.back(), part, {0.1f * i - 0.05f, y + 0.25f, 0});
        }
        scene.bodies.push_back(part);
    }
    scene.joints.push_back(world.CreateDragJoint(PointToPoint(), {0, 2.75f, 0}));
}

// Runs in three phases. For one second the parts are lifted together by 0.01 m a step, starting
// exactly where they were built. At step 50 they turn dynamic and the first is caught, and
// afterwards the anchor swings one metre to either side.
void DriveRagdoll(PhysicsWorld& world, Scene& scene, int step) {
    if (step < 50) {
        for (std::size_t i = 0; i < scene.bodies.size(); ++i) {
            const float y = 2.5f - 0.5f * static_cast<float>(i) + 0.01f * step;
            world.SetBodyPose(scene.bodies[i], At({0.1f * i, y, 0}));
        }
    } else if (step == 50) {
        for (BodyHandle part : scene.bodies) {
            world.SetKinematic(part, false);
        }
        // The first part was last put at y = 2.99, so it is grabbed 0.26 m above its centre, near
        // its upper end.
        world.ConnectDragJoint(scene.joints[0], scene.bodies[0], {0, 3.25f, 0});
    } else {
        world.SetDragAnchor(scene.joints[0], {std::sin(0.05f * step), 3.0f, 0});
    }
}

class DeterminismTest : public ::testing::TestWithParam<DeterminismCase> {};

TEST_P(DeterminismTest, SameCommandsGiveBitIdenticalPoses) {
    const DeterminismCase& c = GetParam();
    BulletPhysicsWorld first;
    BulletPhysicsWorld second;
    Scene firstScene;
    Scene secondScene;
    c.build(first, firstScene);
    c.build(second, secondScene);
    // Equal handles show that both worlds number their bodies alike, which the comparison by index
    // relies on.
    ASSERT_EQ(firstScene.bodies, secondScene.bodies);
    std::vector<PhysicsWorld::Pose> start;
    for (BodyHandle body : firstScene.bodies) {
        start.push_back(first.GetBodyPose(body));
    }

    // Interleaved, so that any state the two worlds shared would show.
    for (int step = 0; step < 300; ++step) {
        // Both worlds get the same command before the same step, with the scene that belongs to
        // each.
        c.drive(first, firstScene, step);
        first.Step(kDt);
        c.drive(second, secondScene, step);
        second.Step(kDt);
    }

    bool moved = false;
    for (std::size_t i = 0; i < firstScene.bodies.size(); ++i) {
        const PhysicsWorld::Pose a = first.GetBodyPose(firstScene.bodies[i]);
        const PhysicsWorld::Pose b = second.GetBodyPose(secondScene.bodies[i]);
        // The same bits, not equal values (-0 equals 0): the bytes are what must match.
        // NOLINTBEGIN(bugprone-suspicious-memory-comparison)
        EXPECT_EQ(std::memcmp(&a.position, &b.position, sizeof a.position), 0) << "body " << i;
        EXPECT_EQ(std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation), 0) << "body " << i;
        // NOLINTEND(bugprone-suspicious-memory-comparison)
        moved = moved || glm::length(a.position - start[i].position) > 0.1f;
    }
    // Guards against an empty success: two worlds in which nothing moved would match as well. One
    // body more than 0.1 m from its start is enough.
    EXPECT_TRUE(moved);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, DeterminismTest,
    ::testing::Values(DeterminismCase{"FallingStack", BuildStack, DriveNothing},
                      DeterminismCase{"DraggedAndPushed", BuildDrag, DriveDrag},
                      DeterminismCase{"RagdollLetGo", BuildRagdoll, DriveRagdoll}),
    CaseName());

}  // namespace
