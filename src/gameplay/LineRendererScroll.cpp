/*
 * Fetches the line's material instance once at start, then adds speed times frame time to a
 * running offset and writes it to that material.
 */
#include "gameplay/LineRendererScroll.h"

#include "builtins/Renderers.h"
#include "engine/Describe.h"
#include "engine/Engine.h"

namespace gameplay {

void LineRendererScroll::Describe(engine::TypeRegistry::Builder<LineRendererScroll>& t) {
    t.Field("lineRenderer", &LineRendererScroll::lineRenderer)
        .Field("scrollSpeed", &LineRendererScroll::scrollSpeed);
}

void LineRendererScroll::Start() {
    if (lineRenderer) {
        lineMaterial = lineRenderer->GetMaterialInstance();
    }
    offset = glm::vec2(0.0f);
}

void LineRendererScroll::Update() {
    // At the default speed, a 0.02 second frame adds 0.1 * 0.02 = 0.002 to x.
    offset += scrollSpeed * engine().time().deltaTime();
    if (lineMaterial) {
        lineMaterial->mainTextureOffset = offset;
    }
}

}  // namespace gameplay
