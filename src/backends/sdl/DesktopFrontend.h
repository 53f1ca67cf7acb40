#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/sdl/AdOverlay.h"
#include "backends/sdl/UiLayer.h"
#include "backends/sdl/WindowPlacement.h"
#include "platform/Keys.h"
#include "platform/RenderBackend.h"

namespace platform {
class AudioOutput;
class PointerTarget;
}  // namespace platform

namespace platform::sdl {

struct FrontendSettings {
    std::string title = "webgrab";
    /// Window size in window units; a phone's portrait shape. A shown window opens at this
    /// size where it fits, else smaller in the same shape, so that it fits the display's usable
    /// area with its title bar (FitWindow); a hidden one at exactly this size.
    int width = 540;
    int height = 960;
    /// Where a shown window was when it was last closed (windowPlace()); used when a display
    /// still shows it whole, else the window is fitted as above.
    std::optional<WindowRect> remembered;
    /// No window on screen (screenshot runs); the frame is still drawn in full.
    bool hidden = false;
    /// Draw through SDL's offscreen (EGL) video driver: no display needed. $SDL_VIDEODRIVER,
    /// when set, chooses instead.
    bool offscreen = false;
    bool vsync = true;
    bool audio = true;
    bool showStats = false;
};

/// The desktop frontend: an SDL2 window with an OpenGL 3.3 core context, the scene renderer
/// and the UI drawn from the frame's records, SDL audio, and the window's mouse and touch
/// fed to the game's primary pointer. It is the engine's RenderBackend: its viewport is the
/// window's drawable size, so camera rays and UI hit tests follow resizes. Keys are reported as
/// they are pressed; what they do is the app's choice.
/// Main thread only; one at a time per process.
class DesktopFrontend final : public RenderBackend {
  public:
    /// Opens everything; none, with `error` set, when no window or GL context can be made.
    /// Sound is optional: without it audio() is none.
    static std::unique_ptr<DesktopFrontend> Open(const FrontendSettings& settings,
                                                 PointerTarget& pointer, std::string& error);
    ~DesktopFrontend() override;
    DesktopFrontend(const DesktopFrontend&) = delete;
    DesktopFrontend& operator=(const DesktopFrontend&) = delete;

    struct Events {
        bool quit = false;
        /// The window was minimised (paused) or brought back (resumed).
        bool paused = false;
        bool resumed = false;
        /// The keys pressed, in order; a held key's repeats are not presses, and keys
        /// without a name (Key) are left out.
        std::vector<Key> keys;
        /// The text typed, in UTF-8, while text input is on (SetTextInput).
        std::string text;
        /// The close button of the full-screen ad was pressed.
        bool adClosePressed = false;
    };
    /// Handles the window's events since the last call. Call before the engine's frame.
    Events PumpEvents();
    /// Whether the keyboard's typed text is reported (Events::text): on while the app edits a
    /// text, off otherwise (the start), so that keys are only keys.
    void SetTextInput(bool on);
    /// Call after the engine's frame (see PointerFeed::FrameDone).
    void FrameDone();
    /// While disabled, the window's mouse and touch do not reach the pointer (the bot plays).
    void SetPointerEnabled(bool enabled) { pointerEnabled_ = enabled; }

    /// The ads to draw from the next Render on. While a full-screen ad is up it takes the
    /// window's mouse and touch (whether or not the pointer is enabled): a press held when it
    /// comes up is lifted, presses never reach the game, and a press on its close button is
    /// reported by PumpEvents (adClosePressed).
    void SetAdScreen(AdScreen ads);
    /// The ads as the last Render laid them out (drawable pixels from the top left).
    const AdOverlayLayout& adLayout() const { return adLayout_; }

    /// Draws the scene, the UI and (when shown) the stats overlay into the frame.
    void Render(const DrawFrame& frame) override;
    int ViewportWidth() const override;
    int ViewportHeight() const override;
    /// The viewport less the bands that the ad views last handed over take (AdOverlayLayout).
    UiCanvas UiLayoutCanvas() const override;
    /// Full screen on the desktop the window is on, or back to the window's size and place
    /// before. The full screen is asked of the window manager and the window also covers the
    /// display without its frame itself, so that it is full screen where no window manager
    /// runs too. The viewport, and with it the view and the UI, follow from the next frame.
    void ToggleFullScreen();
    bool fullScreen() const;
    /// The window's place (its frame's top left) and size out of full screen: in full screen,
    /// where it goes back to. What to remember for the next run.
    WindowRect windowPlace() const;
    /// Shows the frame drawn last (swaps the window's buffers).
    void Present();
    /// SDL's id of the window, for events addressed to it (SyntheticMouse).
    std::uint32_t windowId() const;
    /// Resizes the window (window units), as the player dragging its border would.
    void SetWindowSize(int width, int height);

    /// The frame drawn last as RGB rows, bottom row first.
    std::vector<std::uint8_t> ReadPixels() const;
    /// The frame drawn last as the bytes of a PNG file; empty, with a log line, when there is
    /// none yet.
    std::vector<std::uint8_t> ScreenshotPng() const;
    /// Writes the frame drawn last as a PNG, replacing `file`; false, with a log line, when it
    /// cannot.
    bool SaveScreenshot(const std::filesystem::path& file) const;

    /// The sound output, or none when SDL has no audio at all.
    AudioOutput* audio();
    void SetStats(const FrameStats& stats) { stats_ = stats; }
    bool statsVisible() const { return showStats_; }
    void SetStatsVisible(bool visible) { showStats_ = visible; }
    /// The display's refresh rate in Hz (60 when it does not say), and whether swaps wait for it.
    int refreshRate() const;
    bool vsync() const;
    /// Draw calls of the last frame.
    int drawCalls() const;
    /// "x11", "offscreen", "wayland", ...
    std::string videoDriver() const;

  private:
    struct Impl;
    explicit DesktopFrontend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    FrameStats stats_;
    bool showStats_ = false;
    bool pointerEnabled_ = true;
    bool inBackground_ = false;
    AdScreen ads_;
    AdOverlayLayout adLayout_;
};

}  // namespace platform::sdl
