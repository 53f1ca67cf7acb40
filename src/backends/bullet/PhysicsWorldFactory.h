#pragma once

#include <memory>

#include "platform/Physics.h"

namespace platform {

/// The game's physics world. Every program but the headless one gets the Bullet world linked
/// into it (PhysicsWorldFactory.cpp); the headless program defines this itself and loads the
/// physics library only when the world is first used (app/HeadlessPhysics.cpp), so that a run
/// that steps no physics, or not yet, loads none of it. Main thread only.
std::unique_ptr<PhysicsWorld> MakePhysicsWorld();

}  // namespace platform

/// The physics module's entry (modules/PhysicsModule.cpp): a new Bullet world, owned by the
/// caller.
extern "C" platform::PhysicsWorld* webgrab_new_physics_world();
