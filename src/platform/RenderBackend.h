#pragma once

namespace engine {
class Engine;
}

namespace platform {

/// Draws a frame from the rendering data the scene holds (cameras, meshes with their materials,
/// the web line, images and texts of the UI) and reports the viewport size. Main thread only.
/// The headless runner has none; the system never calls it, only the app's main loop does.
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    virtual void Render(engine::Engine& engine) = 0;
    virtual int ViewportWidth() const = 0;
    virtual int ViewportHeight() const = 0;
};

}  // namespace platform
