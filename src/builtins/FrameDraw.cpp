#include "builtins/FrameDraw.h"

#include "builtins/SceneDrawList.h"
#include "builtins/UiDrawList.h"
#include "engine/Engine.h"

namespace builtins {

platform::DrawFrame CollectFrame(engine::Engine& engine, const glm::vec2& screen) {
    platform::DrawFrame frame;
    frame.scene = CollectScene(engine);
    frame.ui = CollectUi(engine, screen);
    frame.deltaSeconds = engine.time().unscaledDeltaTime();
    frame.objects = static_cast<int>(engine.ObjectCount());
    return frame;
}

void RenderFrame(engine::Engine& engine, platform::RenderBackend& backend) {
    const glm::vec2 screen(static_cast<float>(backend.ViewportWidth()),
                           static_cast<float>(backend.ViewportHeight()));
    backend.Render(CollectFrame(engine, screen));
}

}  // namespace builtins
