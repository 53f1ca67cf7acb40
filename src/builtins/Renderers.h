#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Asset.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

// Rendering data the scene holds; the render backend draws it, tests and the headless run read
// it. Nothing here draws.

namespace builtins {

/// Draws its object with a generated mesh in a material.
class MeshRenderer : public engine::Component {
  public:
    /// "box", "sphere", "capsule", "plane", "hand" or "billboard" (a quad facing the camera).
    std::string mesh = "box";
    std::shared_ptr<engine::Material> material;

    static void Describe(engine::TypeRegistry::Builder<MeshRenderer>& t);
};

/// The body of a character: every part in `bones` is drawn in this renderer's material, so
/// changing the material re-dresses the whole character.
class SkinnedMeshRenderer : public engine::Component {
  public:
    std::shared_ptr<engine::Material> material;
    std::vector<engine::Ref<engine::GameObject>> bones;

    static void Describe(engine::TypeRegistry::Builder<SkinnedMeshRenderer>& t);
};

/// A line of two points in world space.
class LineRenderer : public engine::Component {
  public:
    std::shared_ptr<engine::Material> material;
    float width = 0.08f;

    static void Describe(engine::TypeRegistry::Builder<LineRenderer>& t);

    glm::vec3 GetPosition(int index) const { return points_[Clamp(index)]; }
    void SetPosition(int index, const glm::vec3& p) { points_[Clamp(index)] = p; }
    int positionCount() const { return 2; }
    /// This line's own copy of its material, made on first use, so that changing it changes no
    /// other renderer.
    std::shared_ptr<engine::Material> GetMaterialInstance();

  private:
    static std::size_t Clamp(int index) { return index <= 0 ? 0 : 1; }
    std::array<glm::vec3, 2> points_{glm::vec3(0.0f), glm::vec3(0.0f)};
    bool ownsMaterial_ = false;
};

}  // namespace builtins
