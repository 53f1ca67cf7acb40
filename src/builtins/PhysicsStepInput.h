#pragma once

#include <cstdint>

#include "platform/Physics.h"

namespace builtins {

/// One thing the physics system hands the world around a step: the pose of an animated body or
/// of an animated group, the position of a drag anchor, or the step itself. The system can
/// record them (PhysicsSystem::Record); replaying a record on the same world moves it exactly
/// as the scene did, without the scene.
struct PhysicsStepInput {
    enum class Kind : std::uint8_t { BodyPose, GroupPose, Anchor, Step };

    Kind kind = Kind::Step;
    /// The body, group or drag joint; 0 for a step.
    std::uint32_t handle = 0;
    /// The pose of a body or group; an anchor's position is `pose.position`.
    platform::PhysicsWorld::Pose pose;
    /// A step's length, seconds.
    float dt = 0.0f;
};

}  // namespace builtins
