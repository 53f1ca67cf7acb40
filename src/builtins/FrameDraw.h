#pragma once

#include <glm/glm.hpp>

#include "platform/RenderBackend.h"

namespace engine {
class Engine;
}

namespace builtins {

/// All the scene shows this frame: the 3D view (CollectScene), the UI laid out on `canvas`
/// (CollectUi) and the frame's figures.
platform::DrawFrame CollectFrame(engine::Engine& engine, const platform::UiCanvas& canvas);

/// Hands the frame, gathered on the backend's viewport, to `backend` to draw.
void RenderFrame(engine::Engine& engine, platform::RenderBackend& backend);

}  // namespace builtins
