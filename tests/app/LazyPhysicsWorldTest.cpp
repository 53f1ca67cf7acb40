/*
 * Plays the same short fall through LazyPhysicsWorld and through a plain BulletPhysicsWorld and
 * compares the results, so that putting off the making of the world is shown to change nothing in
 * play. PlayFall takes the common interface, which gives both worlds identical calls, and a
 * counter in the factory tells when and how often a world is made.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/LazyPhysicsWorld.h"
#include "backends/bullet/BulletPhysicsWorld.h"

namespace {

using platform::PhysicsWorld;

// A ball dropped onto a floor, a ray cast down at it and a few steps: the calls a level makes.
struct Fall {
    PhysicsWorld::Pose pose;
    PhysicsWorld::BodyState state = PhysicsWorld::BodyState::None;
    // Stays negative when the ray hits nothing.
    float hitDistance = -1.0f;
};

Fall PlayFall(PhysicsWorld& world) {
    PhysicsWorld::Shape floor;
    // Half a unit high either way around y = -0.5, so the floor's upper face lies at y = 0.
    floor.halfExtents = {5.0f, 0.5f, 5.0f};
    world.CreateCollider(floor, 0, 0, PhysicsWorld::Pose{{0.0f, -0.5f, 0.0f}, {}});
    const PhysicsWorld::BodyHandle ball =
        world.CreateBody(PhysicsWorld::BodySettings{}, PhysicsWorld::Pose{{0.0f, 2.0f, 0.0f}, {}});
    PhysicsWorld::Shape sphere;
    sphere.kind = PhysicsWorld::ShapeKind::Sphere;
    world.CreateCollider(sphere, 0, ball, {});
    for (int step = 0; step < 40; ++step) {
        world.Step(1.0f / 60.0f);
    }
    Fall fall;
    fall.pose = world.GetBodyPose(ball);
    fall.state = world.GetBodyState(ball);
    // From y = 5 the ray reaches down to y = -5, past the floor, with every layer bit set.
    if (const auto hit = world.Raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f, ~0u)) {
        fall.hitDistance = hit->distance;
    }
    return fall;
}

TEST(LazyPhysicsWorldTest, TheWorldIsMadeOnceAtTheFirstCallAndPlaysAsTheWorldItself) {
    int made = 0;
    app::LazyPhysicsWorld lazy([&made] {
        ++made;
        return std::make_unique<platform::BulletPhysicsWorld>();
    });
    // Steps and ray casts before anything is placed meet an empty world and make none.
    lazy.Step(1.0f / 60.0f);
    EXPECT_FALSE(lazy.Raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f, ~0u));
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(lazy.made());

    const Fall throughLazy = PlayFall(lazy);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(lazy.made());

    platform::BulletPhysicsWorld direct;
    const Fall alone = PlayFall(direct);
    // The values are compared exactly, without a tolerance: the same calls with the same step must
    // give the same numbers.
    EXPECT_EQ(throughLazy.pose.position, alone.pose.position);
    EXPECT_EQ(throughLazy.pose.rotation, alone.pose.rotation);
    EXPECT_EQ(throughLazy.state, alone.state);
    EXPECT_EQ(throughLazy.hitDistance, alone.hitDistance);
    // Two misses would also be equal, at -1, so a real hit is asked for.
    EXPECT_GT(throughLazy.hitDistance, 0.0f);
}

}  // namespace
