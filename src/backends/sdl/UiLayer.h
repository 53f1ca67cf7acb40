#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace engine {
class Engine;
}

namespace platform::sdl {

class GlSceneRenderer;
struct AdOverlayLayout;

/// The figures of the stats overlay.
struct FrameStats {
    double fps = 0.0;
    /// Work of a frame (input, game, physics, drawing), without the wait for the next frame.
    double frameMs = 0.0;
    double physicsMs = 0.0;
    int drawCalls = 0;
    int objects = 0;
};

/// A rectangle on the screen in pixels, from the top left.
struct ScreenBox {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

/// Draws the UI over the 3D view with Dear ImGui's draw lists: texts, images and buttons
/// where their anchors put them (UiElementsInDrawOrder), and the stats overlay. Clicks do not
/// come through here (UiEventSystem routes the pointer); a pressed button is drawn darker, a
/// button that is not interactable faded. Needs a current GL context for its whole life; one
/// per process (ImGui keeps one context); main thread only.
class UiLayer {
  public:
    /// None, with `error` set, when ImGui's GL renderer does not start.
    static std::unique_ptr<UiLayer> Create(std::string& error);
    ~UiLayer();
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

    /// Draws into the bound framebuffer of `screen` pixels: the UI, the ads over it, and
    /// `stats` over everything when given.
    void Draw(engine::Engine& engine, const glm::vec2& screen, float deltaSeconds,
              GlSceneRenderer& textures, const AdOverlayLayout& ads, const FrameStats* stats);

    /// Where the stats overlay goes on a screen of `screen` pixels: on the left, in the band
    /// between the HUD's top row (the level number, RESTART) and the level-complete panel,
    /// scaled with the window as the HUD is.
    static ScreenBox StatsOverlayBox(const glm::vec2& screen);

  private:
    UiLayer() = default;
    void DrawStats(const FrameStats& stats, const glm::vec2& screen) const;
    void DrawAds(const AdOverlayLayout& ads) const;
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
};

}  // namespace platform::sdl
