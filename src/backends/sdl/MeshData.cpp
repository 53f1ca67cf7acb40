/*
 * Builds indexed triangle meshes with normals and UVs in plain memory, without touching OpenGL.
 * The round shapes hand a small function to one shared lathe, which asks it for each ring's
 * height, radius, normal and texture row. The flat shapes and the cube list their corners
 * directly. The hand is put together from those shapes: each part is scaled, turned, moved and
 * tinted while it is appended to one mesh.
 */
#include "backends/sdl/MeshData.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace platform::sdl {
namespace {

constexpr float kPi = 3.14159265358979f;

// A grid of rings around Y: ring r at height y(r) with radius rad(r); quads between rings.
template <class RingAt>
MeshData Lathe(int slices, int rings, RingAt ringAt) {
    MeshData mesh;
    for (int r = 0; r <= rings; ++r) {
        const auto ring = ringAt(r);  // {y, radius, normalY, v}
        const float ny = ring[2];
        // The normal has length 1, so its outward part follows from its Y part: ny = 0.6 gives nr
        // = 0.8. The max keeps a rounding error at the poles from reaching the square root as a
        // negative number.
        const float nr = std::sqrt(std::max(0.0f, 1.0f - ny * ny));
        // Runs to slices inclusive: the last column repeats the first one's place but has u = 1
        // instead of 0, so the texture closes without running backwards over the last quad.
        for (int s = 0; s <= slices; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(slices);
            const float c = std::cos(a);
            const float sn = std::sin(a);
            MeshVertex v;
            v.position = {ring[1] * c, ring[0], ring[1] * sn};
            v.normal = {nr * c, ny, nr * sn};
            v.uv = {static_cast<float>(s) / static_cast<float>(slices), ring[3]};
            mesh.vertices.push_back(v);
        }
    }
    const auto stride = static_cast<std::uint32_t>(slices + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < slices; ++s) {
            // With 3 slices the stride is 4, so the quad at r = 1, s = 2 has a = 6 and b = 10, the
            // vertex one ring further on. The edge order makes each triangle's cross product point
            // outwards when the rings run from top to bottom.
            const auto a = static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(s);
            const std::uint32_t b = a + stride;
            mesh.indices.insert(mesh.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    return mesh;
}

}  // namespace

void MeshData::Append(const MeshData& other, const glm::mat4& transform, const glm::vec3& tint) {
    // Taken before any vertex is added, since the appended indices count from here. `other` must
    // not be this mesh: the loops would walk vectors that they grow.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals perpendicular to the surface under uneven scaling, such
    // as the flattened palm. It needs an invertible transform, so no scale may be zero.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (MeshVertex v : other.vertices) {
        v.position = glm::vec3(transform * glm::vec4(v.position, 1.0f));
        v.normal = glm::normalize(normalMatrix * v.normal);
        v.color *= tint;
        vertices.push_back(v);
    }
    for (std::uint32_t i : other.indices) {
        indices.push_back(base + i);
    }
}

MeshData MeshData::Box() {
    MeshData mesh;
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // Any axis not parallel to the normal will do; the faces up and down take X because Y
        // would make the cross product zero. Faces share no vertices, as each needs its own normal
        // and UVs, hence 24 in all.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 w = glm::cross(n, u);
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            MeshVertex v;
            v.position = 0.5f * (n + c[0] * u + c[1] * w);
            v.normal = n;
            v.uv = {0.5f * (c[0] + 1.0f), 0.5f * (c[1] + 1.0f)};
            mesh.vertices.push_back(v);
        }
        mesh.indices.insert(mesh.indices.end(),
                            {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

MeshData MeshData::Sphere(int slices, int stacks) {
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 2);
    return Lathe(slices, stacks, [stacks](int r) {
        const float t = static_cast<float>(r) / static_cast<float>(stacks);
        const float polar = kPi * t;
        const float y = std::cos(polar);
        return std::array<float, 4>{0.5f * y, 0.5f * std::sin(polar), y, t};
    });
}

MeshData MeshData::Capsule(float height, int slices, int capStacks) {
    slices = std::max(slices, 3);
    capStacks = std::max(capStacks, 1);
    // Half the length of the straight part between the caps: height 4.6 gives 1.8, and a height of
    // 1 or less gives 0, a plain sphere.
    const float half = 0.5f * std::max(height - 1.0f, 0.0f);
    const float total = 2.0f * half + 1.0f;
    // Rings 0..capStacks: the top cap down to its equator; then the bottom cap from its equator.
    const int rings = 2 * capStacks + 1;
    return Lathe(slices, rings, [=](int r) {
        const bool top = r <= capStacks;
        // The equator is used twice, once at each end of the straight part, and the quads between
        // the two rings form the wall. With capStacks = 4, rings 4 and 5 both get k = 4, at +half
        // and -half.
        const int k = top ? r : r - 1;
        const float polar = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(capStacks);
        const float ny = std::cos(polar);
        const float y = 0.5f * ny + (top ? half : -half);
        return std::array<float, 4>{y, 0.5f * std::sin(polar), ny, (0.5f * total - y) / total};
    });
}

MeshData MeshData::Plane() {
    MeshData mesh;
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& c : corners) {
        MeshVertex v;
        v.position = {c[0], 0.0f, c[1]};
        v.normal = {0.0f, 1.0f, 0.0f};
        v.uv = {c[0] + 0.5f, c[1] + 0.5f};
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 2, 1, 0, 3, 2};
    return mesh;
}

MeshData MeshData::Billboard() {
    MeshData mesh;
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const auto& c : corners) {
        MeshVertex v;
        v.position = {c[0], c[1], 0.0f};
        v.normal = {0.0f, 0.0f, -1.0f};
        // Texture rows run top to bottom: v = 0 is the top of the picture.
        v.uv = {c[0] + 0.5f, 0.5f - c[1]};
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

MeshData MeshData::Hand() {
    using glm::mat4;
    using glm::vec3;
    const MeshData box = Box();
    const MeshData sphere = Sphere(16, 10);
    auto place = [](vec3 at, vec3 size, float pitchDegrees = 0.0f, float yawDegrees = 0.0f) {
        // Read from the last call back: a point is scaled in the shape's own axes, pitched, yawed,
        // then moved. A pitch of 90 degrees lays a capsule's Y axis along +Z, so its Y scale sets
        // its length.
        mat4 m = glm::translate(mat4(1.0f), at);
        m = glm::rotate(m, glm::radians(yawDegrees), vec3(0, 1, 0));
        m = glm::rotate(m, glm::radians(pitchDegrees), vec3(1, 0, 0));
        return glm::scale(m, size);
    };
    MeshData hand;
    // Wrist cuff and the web shooter on top of it.
    hand.Append(Capsule(1.6f, 16, 4), place({0, 0, -0.1f}, {0.34f, 0.2f, 0.26f}, 90.0f),
                vec3(0.7f));
    hand.Append(box, place({0, 0.14f, -0.08f}, {0.14f, 0.07f, 0.2f}), vec3(0.35f));
    hand.Append(sphere, place({0, 0.15f, 0.04f}, {0.06f, 0.06f, 0.06f}), vec3(0.9f));
    // Palm.
    hand.Append(box, place({0, 0, 0.3f}, {0.48f, 0.13f, 0.42f}));
    hand.Append(sphere, place({0, 0, 0.3f}, {0.52f, 0.17f, 0.46f}));
    // Index and little finger stretched forward; the middle ones bent down onto the palm.
    const MeshData finger = Capsule(4.6f, 12, 4);
    hand.Append(finger, place({-0.18f, 0.01f, 0.72f}, {0.11f, 0.11f, 0.11f}, 90.0f));
    hand.Append(finger, place({0.18f, 0.0f, 0.66f}, {0.095f, 0.095f, 0.095f}, 90.0f));
    const MeshData bent = Capsule(2.6f, 12, 4);
    // At 150 degrees the capsule's axis points down and forward, about (0, -0.87, 0.5).
    hand.Append(bent, place({-0.06f, -0.08f, 0.55f}, {0.11f, 0.11f, 0.11f}, 150.0f));
    hand.Append(bent, place({0.06f, -0.08f, 0.54f}, {0.105f, 0.105f, 0.105f}, 150.0f));
    // Thumb, out to the side.
    hand.Append(Capsule(3.4f, 12, 4),
                place({-0.32f, -0.01f, 0.34f}, {0.115f, 0.115f, 0.115f}, 90.0f, -55.0f));
    return hand;
}

}  // namespace platform::sdl
