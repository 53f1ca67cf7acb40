#pragma once

// Conversions between our value records and Bullet's, for the Bullet backend only.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/Physics.h"

namespace platform::bullet {

/// The smallest size of a shape, in metres.
inline constexpr float kMinSize = 0.001f;

inline bool IsFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

/// The pose as a transform with a unit rotation (identity for a zero quaternion); none when a
/// number in it is not finite.
inline std::optional<btTransform> ToTransform(const PhysicsWorld::Pose& pose) {
    const glm::quat& q = pose.rotation;
    if (!IsFinite(pose.position) || !std::isfinite(q.x) || !std::isfinite(q.y) ||
        !std::isfinite(q.z) || !std::isfinite(q.w)) {
        return std::nullopt;
    }
    btQuaternion rotation(q.x, q.y, q.z, q.w);
    const btScalar length = rotation.length();
    if (!std::isfinite(length) || length < 1e-6f) {
        rotation = btQuaternion::getIdentity();
    } else {
        rotation /= length;
    }
    return btTransform(rotation, ToBt(pose.position));
}

inline PhysicsWorld::Pose ToPose(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return {ToGlm(t.getOrigin()), glm::quat(q.w(), q.x(), q.y(), q.z())};
}

inline float Sanitised(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

/// A shape size, at least kMinSize.
inline float Size(float value) {
    return std::max(Sanitised(value, kMinSize), kMinSize);
}

inline std::uint32_t LayerBit(int layer) {
    return 1u << (static_cast<std::uint32_t>(layer) & 31u);
}

/// Bullet keeps collision groups in an int; the bits are what matter.
inline int AsFilter(std::uint32_t bits) {
    return static_cast<int>(bits);
}

}  // namespace platform::bullet
