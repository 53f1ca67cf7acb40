#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Asset.h"

namespace engine {
class Engine;
}

namespace platform::sdl {

enum class MeshShape { Box, Sphere, Capsule, Plane, Hand, Billboard };

/// One mesh to draw: a generated shape placed by `model` in `material` (none draws grey).
struct MeshDraw {
    MeshShape shape = MeshShape::Box;
    /// Capsules: total height over diameter (at least 1); the mesh has diameter 1.
    float capsuleHeight = 2.0f;
    glm::mat4 model{1.0f};
    std::shared_ptr<const engine::Material> material;
    /// Distance from the camera along its view, for sorting see-through draws.
    float depth = 0.0f;
};

/// A two-point web line, drawn as a strip that faces the camera.
struct LineDraw {
    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    float width = 0.1f;
    std::shared_ptr<const engine::Material> material;
    float depth = 0.0f;
};

/// What a frame shows, gathered from the scene's components. Nothing here touches GL, so the
/// choices (what shows, in which material, where) are tested without a window.
struct RenderList {
    bool hasCamera = false;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 cameraRight{1.0f, 0.0f, 0.0f};
    glm::vec3 cameraUp{0.0f, 1.0f, 0.0f};
    glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
    glm::vec4 background{0.1f, 0.1f, 0.12f, 1.0f};

    /// Lit, solid meshes.
    std::vector<MeshDraw> opaque;
    /// Camera-facing pictures (emojis, the web splat), far to near.
    std::vector<MeshDraw> billboards;
    std::vector<LineDraw> lines;

    /// Reads the first active camera and every shown renderer:
    /// - MeshRenderer on an object active in the hierarchy; when the object has a Collider of
    ///   the same shape (box, sphere, capsule) the mesh takes the collider's size and centre,
    ///   so what is drawn is what the physics touches. Billboards face the camera, sized by the
    ///   object's scale, and are pulled toward the camera by half their size so that one placed
    ///   on a surface is not cut by it.
    /// - SkinnedMeshRenderer: each active bone drawn in the renderer's material with the shape
    ///   of the bone's Collider (a unit box without one); a bone's own MeshRenderer is not
    ///   drawn again.
    /// - LineRenderer: skipped while its two points coincide (a reset web).
    static RenderList Collect(engine::Engine& engine);
};

}  // namespace platform::sdl
