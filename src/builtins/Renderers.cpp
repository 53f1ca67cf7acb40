/*
 * Describes the renderers' fields by name and gives a line its own material on demand.
 */
#include "builtins/Renderers.h"

#include "engine/Describe.h"

namespace builtins {

void MeshRenderer::Describe(engine::TypeRegistry::Builder<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh).Field("material", &MeshRenderer::material);
}

void SkinnedMeshRenderer::Describe(engine::TypeRegistry::Builder<SkinnedMeshRenderer>& t) {
    t.Field("material", &SkinnedMeshRenderer::material).Field("bones", &SkinnedMeshRenderer::bones);
}

void LineRenderer::Describe(engine::TypeRegistry::Builder<LineRenderer>& t) {
    t.Field("material", &LineRenderer::material).Field("width", &LineRenderer::width);
}

std::shared_ptr<engine::Material> LineRenderer::GetMaterialInstance() {
    // The first call clones the shared material, or makes a new one if none is set, and stores it
    // in `material`; later calls skip this, so earlier changes to the copy are kept.
    if (!ownsMaterial_) {
        material =
            material ? material->Clone() : std::make_shared<engine::Material>("LineMaterial");
        ownsMaterial_ = true;
    }
    return material;
}

}  // namespace builtins
