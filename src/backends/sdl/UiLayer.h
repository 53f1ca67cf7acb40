#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/UiDraw.h"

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
using ScreenBox = UiBox;

/// Draws the UI over the 3D view with Dear ImGui's draw lists: the items handed over (boxes,
/// pictures, texts, buttons, lists), the ads over them and the stats overlay over everything.
/// Clicks do not come through here (the game routes the pointer). Needs a current GL context for
/// its whole life; one per process (ImGui keeps one context); main thread only.
class UiLayer {
  public:
    /// None, with `error` set, when ImGui's GL renderer does not start.
    static std::unique_ptr<UiLayer> Create(std::string& error);
    ~UiLayer();
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

    /// Draws into the bound framebuffer of `screen` pixels: `items` in order, the ads over
    /// them, and `stats` over everything when given.
    void Draw(const std::vector<UiItem>& items, const glm::vec2& screen, float deltaSeconds,
              GlSceneRenderer& textures, const AdOverlayLayout& ads, const FrameStats* stats);

    /// Where the stats overlay goes on a screen of `screen` pixels: on the left, in the band
    /// between the HUD's top row (the level number, RESTART) and the level-complete panel,
    /// scaled with the window as the HUD is.
    static ScreenBox StatsOverlayBox(const glm::vec2& screen);

  private:
    UiLayer() = default;
    void DrawItem(const UiItem& item, GlSceneRenderer& textures) const;
    void DrawStats(const FrameStats& stats, const glm::vec2& screen) const;
    void DrawAds(const AdOverlayLayout& ads) const;
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
};

}  // namespace platform::sdl
