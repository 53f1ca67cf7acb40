/*
 * Creates a new Bullet world on each call and hands over its ownership.
 */
#include "backends/bullet/PhysicsWorldFactory.h"

#include "backends/bullet/BulletPhysicsWorld.h"

namespace platform {

std::unique_ptr<PhysicsWorld> MakePhysicsWorld() {
    return std::make_unique<BulletPhysicsWorld>();
}

}  // namespace platform
