#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

/// The shapes the renderer builds its meshes from.
enum class MeshShape { Box, Sphere, Capsule, Plane, Hand, Billboard };

/// A surface as the renderer paints it: a colour, a generated texture by name (empty: none)
/// and the texture's tiling.
struct MaterialLook {
    glm::vec4 color{1.0f};
    std::string texture;
    glm::vec2 textureScale{1.0f};
    glm::vec2 textureOffset{0.0f};

    bool operator==(const MaterialLook&) const = default;
};

/// A material of the frame's list: an index into SceneDrawList::materials, or kNoMaterial
/// (drawn in neutral grey).
using MaterialIndex = std::int32_t;
inline constexpr MaterialIndex kNoMaterial = -1;

/// One mesh to draw: a generated shape placed by `model` in a material.
struct MeshDraw {
    MeshShape shape = MeshShape::Box;
    /// Capsules: total height over diameter (at least 1); the mesh has diameter 1.
    float capsuleHeight = 2.0f;
    glm::mat4 model{1.0f};
    MaterialIndex material = kNoMaterial;
    /// Distance from the camera along its view, for sorting see-through draws.
    float depth = 0.0f;
};

/// A two-point line (the web), drawn as a strip that faces the camera.
struct LineDraw {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    float width = 0.1f;
    MaterialIndex material = kNoMaterial;
    float depth = 0.0f;
};

/// The 3D part of a frame: the camera and what it sees. One entry of `materials` per material
/// object of the scene, so that draws sharing one can be drawn together.
struct SceneDrawList {
    bool hasCamera = false;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 cameraRight{1.0f, 0.0f, 0.0f};
    glm::vec3 cameraUp{0.0f, 1.0f, 0.0f};
    glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
    glm::vec4 background{0.1f, 0.1f, 0.12f, 1.0f};

    std::vector<MaterialLook> materials;
    /// Lit, solid meshes.
    std::vector<MeshDraw> opaque;
    /// Camera-facing pictures (emojis, the web splat), far to near.
    std::vector<MeshDraw> billboards;
    /// Far to near.
    std::vector<LineDraw> lines;

    /// The material of `index`; none for kNoMaterial or an index out of the list.
    const MaterialLook* Material(MaterialIndex index) const {
        return index >= 0 && static_cast<std::size_t>(index) < materials.size()
                   ? &materials[static_cast<std::size_t>(index)]
                   : nullptr;
    }
};

}  // namespace platform
