#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace platform::sdl {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    /// Multiplies the material colour: shading baked into a mesh (the hand's cuff).
    glm::vec3 color{1.0f};
};

/// An indexed triangle list. The generated shapes are centred on the origin in their own
/// units: the renderer scales them to the object or its collider.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;

    /// Appends `other` moved by `transform`, its colours multiplied by `tint`.
    void Append(const MeshData& other, const glm::mat4& transform,
                const glm::vec3& tint = glm::vec3(1.0f));

    /// A cube of edge 1.
    static MeshData Box();
    /// A sphere of diameter 1.
    static MeshData Sphere(int slices = 24, int stacks = 16);
    /// A capsule along Y of diameter 1 and total height `height` (caps included, at least 1).
    static MeshData Capsule(float height, int slices = 20, int capStacks = 6);
    /// A square of edge 1 on the XZ plane facing +Y.
    static MeshData Plane();
    /// A square of edge 1 on the XY plane facing -Z (toward a camera that looks along +Z);
    /// its UVs put the texture upright.
    static MeshData Billboard();
    /// A gloved hand with a web shooter on its wrist, pointing along +Z, about 1.2 long, with
    /// the wrist at the origin.
    static MeshData Hand();
};

}  // namespace platform::sdl
