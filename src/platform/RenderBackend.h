#pragma once

#include <vector>

#include "platform/SceneDraw.h"
#include "platform/UiDraw.h"

namespace platform {

/// All a frame shows, handed to the render backend: the 3D view, then the UI over it.
struct DrawFrame {
    SceneDrawList scene;
    std::vector<UiItem> ui;
    /// Seconds since the last frame, unscaled (the UI's animations), and the objects in the
    /// scene (the stats overlay).
    float deltaSeconds = 0.0f;
    int objects = 0;
};

/// Draws frames from the records it is handed (it reads no component) and reports the
/// viewport size. Main thread only. The headless runner has none; the system never calls it,
/// only the app's main loop does (builtins::RenderFrame gathers the frame from the scene).
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual void Render(const DrawFrame& frame) = 0;
    virtual int ViewportWidth() const = 0;
    virtual int ViewportHeight() const = 0;
    /// Where the UI goes on the viewport: all of it, less the bands that views over the game
    /// take (UiCanvas).
    virtual UiCanvas UiLayoutCanvas() const {
        return UiCanvas(
            glm::vec2(static_cast<float>(ViewportWidth()), static_cast<float>(ViewportHeight())));
    }
};

}  // namespace platform
