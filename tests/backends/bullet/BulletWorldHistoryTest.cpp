// What a level's physics keeps of the levels the world held before it: nothing of their
// motion (once the world is empty, the next level plays bit for bit as it would in a new
// world), and the physics library's memory, which serves the next level without the C heap.

#include <gtest/gtest.h>

#include <vector>

#include "backends/bullet/BulletPhysicsWorld.h"
#include "backends/bullet/PhysicsHeap.h"

namespace {

using platform::BulletPhysicsWorld;
using platform::PhysicsWorld;

constexpr float kDt = 0.02f;

PhysicsWorld::Shape Box(glm::vec3 halfExtents) {
    PhysicsWorld::Shape shape;
    shape.halfExtents = halfExtents;
    return shape;
}

PhysicsWorld::Pose At(glm::vec3 position) {
    return {position, glm::quat(1, 0, 0, 0)};
}

/// A level in small: a walled floor, a pile of boxes (pairs of them linked as a character's
/// parts are) and a throw into the pile after a moment. `variant` changes the pile and the
/// throw, so that the levels before leave the world another history each. Steps `steps` times
/// (some bodies still in flight), reads the poses, then empties the world, as a level change
/// does.
std::vector<float> PlayLevel(BulletPhysicsWorld& world, int variant, int steps) {
    std::vector<PhysicsWorld::ColliderHandle> statics;
    statics.push_back(world.CreateCollider(Box({6, 0.5f, 6}), 0, 0, At({0, -0.5f, 0})));
    statics.push_back(world.CreateCollider(Box({0.25f, 1.5f, 6}), 0, 0, At({5.75f, 1.5f, 0})));
    statics.push_back(world.CreateCollider(Box({0.25f, 1.5f, 6}), 0, 0, At({-5.75f, 1.5f, 0})));
    std::vector<PhysicsWorld::BodyHandle> bodies;
    const int count = 8 + variant % 5;
    for (int i = 0; i < count; ++i) {
        const float x =
            -2.0f + 0.55f * static_cast<float>(i % 6) + 0.1f * static_cast<float>(variant);
        const int row = i / 6;  // six boxes a row
        const float y = 0.3f + 0.62f * static_cast<float>(row);
        const PhysicsWorld::BodyHandle body = world.CreateBody(
            PhysicsWorld::BodySettings{}, At({x, y, 0.05f * static_cast<float>(i % 3)}));
        world.CreateCollider(Box({0.25f, 0.3f, 0.25f}), 8, body, {});
        if (i % 2 == 1) {
            world.CreateLink(bodies.back(), body, {x - 0.27f, y, 0.0f});
        }
        bodies.push_back(body);
    }
    std::vector<float> poses;
    for (int s = 0; s < steps; ++s) {
        if (s == 20) {
            world.ApplyImpulse(bodies[static_cast<std::size_t>(variant) % bodies.size()],
                               {4.0f + static_cast<float>(variant), 6.0f, 0.5f});
            world.ApplyImpulse(bodies.back(), {-3.0f, 4.0f + static_cast<float>(variant), 0.0f});
        }
        world.Step(kDt);
    }
    for (const PhysicsWorld::BodyHandle body : bodies) {
        const PhysicsWorld::Pose pose = world.GetBodyPose(body);
        poses.insert(poses.end(),
                     {pose.position.x, pose.position.y, pose.position.z, pose.rotation.x,
                      pose.rotation.y, pose.rotation.z, pose.rotation.w});
    }
    for (const PhysicsWorld::BodyHandle body : bodies) {
        world.DestroyBody(body);
    }
    for (const PhysicsWorld::ColliderHandle collider : statics) {
        world.DestroyCollider(collider);
    }
    return poses;
}

TEST(BulletWorldHistoryTest, ALevelPlaysAsInANewWorldAfterOthersWereEmptiedOut) {
    constexpr int kLevel = 7;
    constexpr int kSteps = 150;
    BulletPhysicsWorld fresh;
    const std::vector<float> alone = PlayLevel(fresh, kLevel, kSteps);

    BulletPhysicsWorld used;
    for (int before = 0; before < 6; ++before) {
        // Levels left at all stages: some bodies resting, some in flight.
        PlayLevel(used, before, 40 + 37 * before);
        // The empty world steps on until the next level is placed.
        for (int s = 0; s < before % 3; ++s) {
            used.Step(kDt);
        }
    }
    EXPECT_EQ(PlayLevel(used, kLevel, kSteps), alone);
}

TEST(BulletWorldHistoryTest, ALevelLikeOneBeforeTakesNoMemoryFromTheCHeap) {
    using platform::bullet::PhysicsHeap;
    BulletPhysicsWorld world;
    PlayLevel(world, 3, 150);
    const std::size_t afterFirst = PhysicsHeap::HeapBlocks();
    // Its bodies, shapes, pairs, manifolds and the solver's rows all come from the pools.
    PlayLevel(world, 3, 150);
    EXPECT_EQ(PhysicsHeap::HeapBlocks(), afterFirst);
    // So does a second world's, once the first is gone.
    { BulletPhysicsWorld second; }
    EXPECT_GT(PhysicsHeap::HeapBlocks(), 0u);
}

}  // namespace
