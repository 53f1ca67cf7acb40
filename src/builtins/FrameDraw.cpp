/*
 * Gathers the scene and UI draw lists and the frame's figures into one value, which the backend
 * then draws in a single call.
 */
#include "builtins/FrameDraw.h"

#include "builtins/SceneDrawList.h"
#include "builtins/UiDrawList.h"
#include "engine/Engine.h"

namespace builtins {

platform::DrawFrame CollectFrame(engine::Engine& engine, const platform::UiCanvas& canvas) {
    platform::DrawFrame frame;
    frame.scene = CollectScene(engine);
    frame.ui = CollectUi(engine, canvas);
    // Unscaled time, so a changed time scale does not alter it.
    frame.deltaSeconds = engine.time().unscaledDeltaTime();
    frame.objects = static_cast<int>(engine.ObjectCount());
    return frame;
}

void RenderFrame(engine::Engine& engine, platform::RenderBackend& backend) {
    backend.Render(CollectFrame(engine, backend.UiLayoutCanvas()));
}

}  // namespace builtins
