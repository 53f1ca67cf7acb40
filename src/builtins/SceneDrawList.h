#pragma once

#include "platform/SceneDraw.h"

namespace engine {
class Engine;
}

namespace builtins {

/// The 3D part of the frame as the scene's components show it:
/// - the first active camera, its view, projection (the same screen size as its rays) and
///   background;
/// - MeshRenderer on an object active in the hierarchy; when the object has a Collider of the
///   same shape (box, sphere, capsule) the mesh takes the collider's size and centre, so what
///   is drawn is what the physics touches. Billboards face the camera, sized by the object's
///   scale, and are pulled toward the camera by half their size so that one placed on a
///   surface is not cut by it.
/// - SkinnedMeshRenderer: each active bone drawn in the renderer's material with the shape of
///   the bone's Collider (a unit box without one); a bone's own MeshRenderer is not drawn again.
/// - LineRenderer: skipped while its two points coincide (a reset web).
/// Each material object used is one entry of the list's materials, in the order of first use.
platform::SceneDrawList CollectScene(engine::Engine& engine);

}  // namespace builtins
