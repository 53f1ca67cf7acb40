// The physics module: the Bullet backend and the physics library, which the headless program
// loads when its physics world is first used (app/HeadlessPhysics.cpp).

#include "backends/bullet/BulletPhysicsWorld.h"
#include "backends/bullet/PhysicsWorldFactory.h"

extern "C" __attribute__((visibility("default"))) platform::PhysicsWorld*
webgrab_new_physics_world() {
    return new platform::BulletPhysicsWorld();
}
