#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/Asset.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

namespace builtins {
class LineRenderer;
}

namespace gameplay {

/// Scrolls the web line's texture so that the web seems to flow: the offset grows by
/// `scrollSpeed` per second of game time, without wrapping.
class LineRendererScroll : public engine::Component {
  public:
    engine::Ref<builtins::LineRenderer> lineRenderer;
    /// Texture offset change per second.
    glm::vec2 scrollSpeed{0.1f, 0.0f};

    static void Describe(engine::TypeRegistry::Builder<LineRendererScroll>& t);

  protected:
    void Start() override;
    void Update() override;

  private:
    /// The line's own material instance, shared with the line renderer.
    std::shared_ptr<engine::Material> lineMaterial;
    glm::vec2 offset{0.0f};
};

}  // namespace gameplay
