/*
 * Supplies box geometry for content checks: it turns a collider's shape and placement into an
 * axis-aligned world box, which can then be tested against other boxes or rays. BoundsOf combines
 * the transform's position and rotation with LossyScale and handles each shape in its own way. The
 * result is a snapshot, so it must be taken again after the object moves. A rotated shape gets a
 * box that encloses it, so two boxes can overlap while the shapes do not.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "builtins/Collider.h"
#include "engine/Transform.h"

namespace content_test {

/// An axis-aligned box in world space.
struct WorldBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    /// True when the boxes share volume; boxes that only touch do not overlap.
    bool Overlaps(const WorldBounds& o) const {
        // One axis without shared length is enough to separate the boxes. The comparisons are
        // strict: ranges 0 to 1 and 1 to 2 do not overlap.
        for (int i = 0; i < 3; ++i) {
            if (!(min[i] < o.max[i] && o.min[i] < max[i])) {
                return false;
            }
        }
        return true;
    }

    std::array<glm::vec3, 8> Corners() const {
        std::array<glm::vec3, 8> out;
        for (int k = 0; k < 8; ++k) {
            // The bits of k pick max or min for x, y and z in turn: k = 5 (binary 101) gives
            // max.x, min.y, max.z.
            out[static_cast<std::size_t>(k)] = {(k & 1) ? max.x : min.x, (k & 2) ? max.y : min.y,
                                                (k & 4) ? max.z : min.z};
        }
        return out;
    }

    /// Distance along a ray (unit direction) to the box, or none when it misses (slab test).
    std::optional<float> Raycast(const glm::vec3& origin, const glm::vec3& direction) const {
        float nearT = -std::numeric_limits<float>::infinity();
        float farT = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to this pair of planes never crosses them, and dividing would blow
            // up. It misses if it starts outside the slab; otherwise this axis sets no limit.
            if (std::abs(direction[i]) < 1e-9f) {
                if (origin[i] < min[i] || origin[i] > max[i]) {
                    return std::nullopt;
                }
                continue;
            }
            const float t1 = (min[i] - origin[i]) / direction[i];
            const float t2 = (max[i] - origin[i]) / direction[i];
            // Keeps the latest entry and the earliest exit over the axes; min and max sort t1 and
            // t2, which swap when the direction is negative.
            nearT = std::max(nearT, std::min(t1, t2));
            farT = std::min(farT, std::max(t1, t2));
        }
        // Entering one slab after leaving another is a miss, and a negative exit puts the box
        // behind the origin. From x = 0 along +x, a box from 2 to 5 gives 2; from inside the box
        // the result is 0.
        if (nearT > farT || farT < 0.0f) {
            return std::nullopt;
        }
        return std::max(nearT, 0.0f);
    }
};

/// The product of the scales from the object up to the root, as the collider takes it.
inline glm::vec3 LossyScale(const engine::Transform& t) {
    glm::vec3 s = t.localScale;
    for (const engine::Transform* p = t.parent(); p; p = p->parent()) {
        s *= p->localScale;
    }
    return glm::abs(s);
}

/// The world box around a collider's shape where its object stands now.
inline WorldBounds BoundsOf(const builtins::Collider& c) {
    const engine::Transform& t = c.transform();
    const glm::vec3 scale = LossyScale(t);
    const glm::quat rotation = t.rotation();
    const glm::vec3 centre = t.position() + rotation * (c.center * scale);
    switch (c.shape) {
        case builtins::Collider::Shape::Sphere: {
            // A sphere stays a sphere, so the largest axis scale is used and rotation plays no
            // part.
            const float r = c.radius * std::max({scale.x, scale.y, scale.z});
            return {centre - glm::vec3(r), centre + glm::vec3(r)};
        }
        case builtins::Collider::Shape::Capsule: {
            const float r = c.radius * std::max(scale.x, scale.z);
            // Half the distance between the centres of the two end caps. Height 2 and radius 0.5
            // at scale 1 give 0.5; a height below twice the radius is held at 0, which leaves a
            // sphere.
            const float halfSegment = std::max(0.0f, c.height * scale.y * 0.5f - r);
            const glm::vec3 axis = rotation * glm::vec3(0.0f, halfSegment, 0.0f);
            const glm::vec3 a = centre + axis;
            const glm::vec3 b = centre - axis;
            return {glm::min(a, b) - glm::vec3(r), glm::max(a, b) + glm::vec3(r)};
        }
        case builtins::Collider::Shape::Box:
        default: {
            const glm::vec3 half = c.size * 0.5f * scale;
            const glm::mat3 axes = glm::mat3_cast(rotation);
            glm::vec3 extent(0.0f);
            for (int i = 0; i < 3; ++i) {
                for (int k = 0; k < 3; ++k) {
                    // axes[k] is column k of the matrix, the world direction of local axis k.
                    // Summing absolute parts gives the reach along world axis i: a unit half size
                    // turned 45 degrees about y reaches about 1.414 in x.
                    extent[i] += std::abs(axes[k][i]) * half[k];
                }
            }
            return {centre - extent, centre + extent};
        }
    }
}

}  // namespace content_test
