// What the Bullet world does with bodies that rest, leave the arena, belong to one character or
// move as one animated group.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/bullet/BulletPhysicsWorld.h"

namespace {

using platform::BulletPhysicsWorld;
using platform::PhysicsWorld;
using BodyHandle = PhysicsWorld::BodyHandle;
using ColliderHandle = PhysicsWorld::ColliderHandle;
using JointHandle = PhysicsWorld::JointHandle;
using State = PhysicsWorld::BodyState;

constexpr float kDt = 0.02f;
constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

PhysicsWorld::Shape Box(glm::vec3 halfExtents, glm::vec3 center = glm::vec3(0.0f)) {
    PhysicsWorld::Shape shape;
    shape.halfExtents = halfExtents;
    shape.center = center;
    return shape;
}

PhysicsWorld::Shape Capsule(float radius, float height) {
    PhysicsWorld::Shape shape;
    shape.kind = PhysicsWorld::ShapeKind::Capsule;
    shape.radius = radius;
    shape.height = height;
    return shape;
}

PhysicsWorld::Pose At(glm::vec3 position, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    return {position, rotation};
}

PhysicsWorld::BodySettings Settings(bool kinematic = false, bool useGravity = true) {
    PhysicsWorld::BodySettings settings;
    settings.kinematic = kinematic;
    settings.useGravity = useGravity;
    return settings;
}

float Distance(glm::vec3 a, glm::vec3 b) {
    return glm::length(a - b);
}

/// An arena: a 20 m floor whose top is at y = 0 and a 3 m wall along its +X edge, so that the
/// arena spans x and z in [-10, 10] and y in [-1, 3].
class MotionTest : public ::testing::Test {
  protected:
    MotionTest() {
        world_.CreateCollider(Box({10, 0.5f, 10}), 0, 0, At({0, -0.5f, 0}));
        world_.CreateCollider(Box({0.25f, 1.5f, 10}), 0, 0, At({9.75f, 1.5f, 0}));
    }

    BodyHandle AddBox(glm::vec3 position, glm::vec3 halfExtents = glm::vec3(0.25f),
                      const PhysicsWorld::BodySettings& settings = Settings()) {
        const BodyHandle body = world_.CreateBody(settings, At(position));
        world_.CreateCollider(Box(halfExtents), 0, body, {});
        return body;
    }

    void Steps(int count) {
        for (int i = 0; i < count; ++i) {
            world_.Step(kDt);
        }
    }

    /// Steps until the body reaches `state`, at most `limit` steps; the steps taken.
    int StepsUntil(BodyHandle body, State state, int limit) {
        for (int i = 1; i <= limit; ++i) {
            world_.Step(kDt);
            if (world_.GetBodyState(body) == state) {
                return i;
            }
        }
        return -1;
    }

    BulletPhysicsWorld world_;
};

// ---------------------------------------------------------------------------------------------
// Sleep

TEST_F(MotionTest, RestingBodiesSleepSoonAndAPushWakesThem) {
    const BodyHandle crate = AddBox({0, 1, 0});
    // A limb lying on the floor, set rolling: it comes to rest too.
    const BodyHandle limb = world_.CreateBody(
        Settings(), At({3, 0.1f, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0))));
    world_.CreateCollider(Capsule(0.1f, 0.7f), 0, limb, {});
    world_.SetVelocity(limb, {1.5f, 0, 0});

    // A one-metre drop, the bounce and half a second of rest: well within two seconds.
    EXPECT_GT(StepsUntil(crate, State::Asleep, 100), 0);
    EXPECT_GT(StepsUntil(limb, State::Asleep, 200), 0);
    const glm::vec3 rested = world_.GetBodyPose(crate).position;
    EXPECT_NEAR(rested.y, 0.25f, 0.02f);

    Steps(50);
    EXPECT_EQ(world_.GetBodyPose(crate).position, rested);
    world_.ApplyImpulse(crate, {0, 3, 0});
    EXPECT_EQ(world_.GetBodyState(crate), State::Awake);
    Steps(5);
    EXPECT_GT(world_.GetBodyPose(crate).position.y, rested.y + 0.1f);
}

TEST_F(MotionTest, HeldAndAnimatedBodiesNeverSleep) {
    const BodyHandle held = AddBox({0, 0.25f, 0});
    const JointHandle drag = world_.CreateDragJoint({}, {0, 0.25f, 0});
    world_.ConnectDragJoint(drag, held, {0, 0.25f, 0});
    const BodyHandle animated = AddBox({2, 1, 0}, glm::vec3(0.25f), Settings(true));

    Steps(150);

    EXPECT_EQ(world_.GetBodyState(held), State::Awake);
    EXPECT_EQ(world_.GetBodyState(animated), State::Animated);
}

// ---------------------------------------------------------------------------------------------
// Leaving the arena

struct LeaveCase {
    const char* name;
    glm::vec3 start;
    glm::vec3 velocity;
    bool gravity;
    bool frozen;  // within three seconds
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class LeaveTest : public MotionTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, ABodyOutOfTheArenaIsFrozenWhereItIs) {
    const LeaveCase& c = GetParam();
    const BodyHandle body = AddBox(c.start, glm::vec3(0.25f), Settings(false, c.gravity));
    world_.SetVelocity(body, c.velocity);

    const int steps = StepsUntil(body, State::Frozen, 150);

    if (!c.frozen) {
        EXPECT_EQ(steps, -1);
        return;
    }
    ASSERT_GT(steps, 0);
    const PhysicsWorld::Pose at = world_.GetBodyPose(body);
    Steps(100);
    EXPECT_EQ(world_.GetBodyPose(body).position, at.position);
    EXPECT_EQ(world_.GetVelocity(body), glm::vec3(0.0f));
    world_.ApplyImpulse(body, {5, 5, 5});
    EXPECT_EQ(world_.GetVelocity(body), glm::vec3(0.0f));
    // Kept in the scene: a ray still meets it.
    const auto hit = world_.Raycast(at.position + glm::vec3(0, 0, -3), {0, 0, 1}, 10, kAllLayers);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.z, at.position.z, 0.45f);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LeaveTest,
    ::testing::Values(
        // Over the wall: frozen once it has fallen below the wall's top beside the arena.
        LeaveCase{"OverTheWall", {8, 4, 0}, {4, 2, 0}, true, true},
        // Off the open edge of the floor.
        LeaveCase{"OffTheFloorsEdge", {0, 0.25f, 9.5f}, {0, 0, 3}, true, true},
        // Out of everything without gravity, sideways at floor height.
        LeaveCase{"AwayWithoutGravity", {0, 1, 0}, {0, 0, -15}, false, true},
        // A body resting and sliding on the floor stays in play.
        LeaveCase{"SlidingOnTheFloor", {0, 0.25f, 0}, {2, 0, 2}, true, false},
        // High above the arena with no way down yet: it is still in flight.
        LeaveCase{"HighAbove", {0, 20, 0}, {0, 0, 0}, false, false}),
    [](const ::testing::TestParamInfo<LeaveCase>& p) { return std::string(p.param.name); });

TEST_F(MotionTest, ACharacterFreezesWholeUnlessHeldAndACatchThawsIt) {
    // Two parts of a character beside the wall, below its top.
    const BodyHandle torso = AddBox({12, 1, 0});
    const BodyHandle head = AddBox({12, 1.6f, 0});
    world_.CreateLink(torso, head, {12, 1.3f, 0});
    const JointHandle drag = world_.CreateDragJoint({}, {12, 1, 0});
    world_.ConnectDragJoint(drag, torso, {12, 1, 0});

    Steps(20);
    EXPECT_EQ(world_.GetBodyState(torso), State::Awake) << "held";
    EXPECT_EQ(world_.GetBodyState(head), State::Awake) << "linked to the held part";

    world_.ConnectDragJoint(drag, 0, {});
    world_.Step(kDt);
    EXPECT_EQ(world_.GetBodyState(torso), State::Frozen);
    EXPECT_EQ(world_.GetBodyState(head), State::Frozen);

    world_.ConnectDragJoint(drag, head, world_.GetBodyPose(head).position);
    EXPECT_EQ(world_.GetBodyState(torso), State::Awake);
    EXPECT_EQ(world_.GetBodyState(head), State::Awake);
}

// ---------------------------------------------------------------------------------------------
// Centre of mass and characters

TEST_F(MotionTest, AnOffsetColliderSwingsItsBodyDownFromAPivotAtItsOrigin) {
    const BodyHandle anchor = AddBox({0, 3, 0}, glm::vec3(0.05f), Settings(true));
    // An arm held out sideways: its origin is the shoulder, its capsule reaches 0.6 m along
    // its local -Y, which the rotation points along +X.
    const BodyHandle arm = world_.CreateBody(
        Settings(), At({0, 2.9f, 0}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1))));
    PhysicsWorld::Shape shape = Capsule(0.05f, 0.6f);
    shape.center = {0, -0.3f, 0};
    world_.CreateCollider(shape, 0, arm, {});
    world_.CreateLink(anchor, arm, {0, 2.9f, 0});

    // It swings down through the bottom of its arc (with the centre of mass on the pivot it
    // would stay out).
    float lowest = 3.0f;
    float widest = 0.0f;
    for (int i = 0; i < 100; ++i) {
        world_.Step(kDt);
        const PhysicsWorld::Pose pose = world_.GetBodyPose(arm);
        lowest = std::min(lowest, (pose.position + pose.rotation * glm::vec3(0, -0.6f, 0)).y);
        widest = std::max(widest, Distance(pose.position, {0, 2.9f, 0}));
    }
    EXPECT_LT(lowest, 2.35f);
    EXPECT_LT(widest, 0.02f) << "the shoulder stays on the pivot";
}

TEST(BulletPhysicsCharacters, PartsJoinedThroughOthersPassThroughEachOther) {
    BulletPhysicsWorld world;
    PhysicsWorld::BodySettings floating = Settings(false, false);
    auto add = [&](glm::vec3 at) {
        const BodyHandle b = world.CreateBody(floating, At(at));
        world.CreateCollider(Box(glm::vec3(0.25f)), 0, b, {});
        return b;
    };
    // Left and right hang off the middle; they overlap each other but are not linked.
    const BodyHandle middle = add({0, 2, 0});
    const BodyHandle left = add({0.1f, 1.5f, 0});
    const BodyHandle right = add({-0.1f, 1.5f, 0});
    world.CreateLink(middle, left, {0.05f, 1.75f, 0});
    world.CreateLink(middle, right, {-0.05f, 1.75f, 0});
    // A stranger overlapping the middle does meet it.
    const BodyHandle stranger = add({0.3f, 2, 3});
    const BodyHandle other = add({0, 2, 3});

    for (int i = 0; i < 50; ++i) {
        world.Step(kDt);
    }

    EXPECT_LT(Distance(world.GetBodyPose(left).position, {0.1f, 1.5f, 0}), 1e-3f);
    EXPECT_LT(Distance(world.GetBodyPose(right).position, {-0.1f, 1.5f, 0}), 1e-3f);
    EXPECT_GT(Distance(world.GetBodyPose(stranger).position, world.GetBodyPose(other).position),
              0.45f);
}

// A body made, moved or refiled between two steps enters the world when it next steps or casts
// a ray: rays see it at once, where it was last put.
TEST_F(MotionTest, BodiesChangedBetweenStepsAreThereForTheNextRayAndStep) {
    const BodyHandle box = AddBox({0, 3, 0});
    world_.SetBodyPose(box, At({2, 3, 0}));
    const auto fresh = world_.Raycast({-5, 3, 0}, {1, 0, 0}, 10, kAllLayers);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_NEAR(fresh->point.x, 1.75f, 1e-3f);

    world_.SetKinematic(box, true);
    world_.SetKinematic(box, false);
    world_.SetBodyPose(box, At({0, 3, 0}));
    const auto moved = world_.Raycast({-5, 3, 0}, {1, 0, 0}, 10, kAllLayers);
    ASSERT_TRUE(moved.has_value());
    EXPECT_NEAR(moved->point.x, -0.25f, 1e-3f);

    // Refiled again and again before one step, it still falls as one body would.
    world_.SetKinematic(box, true);
    world_.SetKinematic(box, false);
    Steps(1);
    EXPECT_EQ(world_.GetBodyState(box), State::Awake);
    EXPECT_LT(world_.GetBodyPose(box).position.y, 3.0f);
    world_.SetKinematic(box, true);
    world_.DestroyBody(box);
    EXPECT_FALSE(world_.Raycast({-5, 3, 0}, {1, 0, 0}, 10, kAllLayers).has_value());
    Steps(1);
}

// ---------------------------------------------------------------------------------------------
// Animated groups

class GroupTest : public MotionTest {
  protected:
    GroupTest() {
        // A character standing at x = 2: a torso at its root, an arm beside it.
        torso_ = AddBox({2, 1, 0}, {0.2f, 0.3f, 0.1f}, Settings(true));
        arm_ = world_.CreateBody(Settings(true), At({2.4f, 1.2f, 0}));
        PhysicsWorld::Shape shape = Box({0.05f, 0.25f, 0.05f}, {0, -0.2f, 0});
        armCollider_ = world_.CreateCollider(shape, 0, arm_, {});
        world_.CreateLink(torso_, arm_, {2.4f, 1.2f, 0});
        group_ = world_.CreateAnimatedGroup({torso_, arm_}, At({2, 0, 0}));
    }

    BodyHandle torso_ = 0;
    BodyHandle arm_ = 0;
    ColliderHandle armCollider_ = 0;
    PhysicsWorld::GroupHandle group_ = 0;
};

TEST_F(GroupTest, MovesItsMembersTogetherAndRaysStillNameEachPart) {
    ASSERT_NE(group_, 0u);
    const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    world_.SetGroupPose(group_, At({0, 0, 5}, turn));
    world_.Step(kDt);

    // Turned about the group's origin: the arm, 0.4 m to the torso's side, is now behind it.
    EXPECT_LT(Distance(world_.GetBodyPose(torso_).position, {0, 1, 5}), 1e-5f);
    EXPECT_LT(Distance(world_.GetBodyPose(arm_).position, {0, 1.2f, 4.6f}), 1e-5f);
    const auto onArm = world_.Raycast({-3, 1.0f, 4.6f}, {1, 0, 0}, 10, kAllLayers);
    ASSERT_TRUE(onArm.has_value());
    EXPECT_EQ(onArm->collider, armCollider_);
    // Above the arm's top (1.25 m), within the torso's (1.3 m).
    const auto onTorso = world_.Raycast({0, 1.28f, 0}, {0, 0, 1}, 10, kAllLayers);
    ASSERT_TRUE(onTorso.has_value());
    EXPECT_NE(onTorso->collider, armCollider_);
    EXPECT_EQ(world_.GetBodyState(arm_), State::Animated);
}

TEST_F(GroupTest, PushesWhatItMeetsAndGivesItsMembersBackWhereItHeldThem) {
    const BodyHandle crate = AddBox({3.5f, 0.5f, 0}, {0.25f, 0.5f, 0.25f});
    Steps(20);
    for (int i = 1; i <= 50; ++i) {
        world_.SetGroupPose(group_, At({2 + 0.02f * static_cast<float>(i), 0, 0}));
        world_.Step(kDt);
    }
    EXPECT_GT(world_.GetBodyPose(crate).position.x, 3.6f);
    world_.DestroyBody(crate);

    world_.DestroyGroup(group_);
    EXPECT_LT(Distance(world_.GetBodyPose(arm_).position, {3.4f, 1.2f, 0}), 1e-5f);
    // On its own again: a member made dynamic falls, still linked to the other.
    world_.SetKinematic(arm_, false);
    world_.SetBodyPose(torso_, At({3, 1.5f, 0}));
    Steps(5);
    EXPECT_EQ(world_.GetBodyState(arm_), State::Awake);
    Steps(20);
    EXPECT_LT(Distance(world_.GetBodyPose(arm_).position, {3.4f, 1.7f, 0}), 0.1f);
}

TEST_F(GroupTest, AMemberMadeDynamicOrDestroyedLeavesIt) {
    world_.SetKinematic(arm_, false);
    Steps(10);
    EXPECT_EQ(world_.GetBodyState(arm_), State::Awake);
    // Its link holds again once the torso is on its own too; until then it just falls.
    EXPECT_LT(world_.GetBodyPose(arm_).position.y, 1.15f);

    world_.DestroyBody(torso_);
    world_.SetGroupPose(group_, At({0, 0, 0}));
    Steps(5);
    EXPECT_FALSE(world_.Raycast({2, 1, -3}, {0, 0, 1}, 10, kAllLayers).has_value());
    world_.DestroyGroup(group_);
    world_.DestroyGroup(group_);
}

}  // namespace
