#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

/// The screen UI layouts are made for, in pixels; on another screen they scale by the smaller
/// of the two ratios (UiCanvasScale), so a layout keeps its proportions in any window.
inline constexpr glm::vec2 kUiReferenceScreen{720.0f, 1280.0f};

/// Screen pixels per reference pixel on a screen of `screen` pixels (1 for a screen of no size).
float UiCanvasScale(const glm::vec2& screen);

/// Where a UI is laid out: a screen of `screen` pixels less the bands of `top` and `bottom`
/// pixels that views over the game take (an ad banner or MREC view at the screen's top or
/// bottom). The layout fills the area between the bands, placed and scaled for it as for a
/// screen of its size, so that nothing of it lies under such a view.
struct UiCanvas {
    UiCanvas() = default;
    /// The whole screen. (Implicit: a screen size is a canvas without bands.)
    // NOLINTNEXTLINE(google-explicit-constructor): callers pass a screen size where a canvas goes.
    UiCanvas(const glm::vec2& screenPixels) : screen(screenPixels) {}
    UiCanvas(const glm::vec2& screenPixels, float topPixels, float bottomPixels)
        : screen(screenPixels), top(topPixels), bottom(bottomPixels) {}

    glm::vec2 screen{0.0f};
    float top = 0.0f;
    float bottom = 0.0f;

    /// The area's bottom-left corner, pixels from the screen's bottom left.
    glm::vec2 origin() const { return {0.0f, bottom}; }
    /// The area's size in pixels (at least one pixel high).
    glm::vec2 size() const { return {screen.x, std::max(screen.y - top - bottom, 1.0f)}; }
};

/// A rectangle on the screen in drawable pixels from the top left.
struct UiBox {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

/// One piece of a UI drawn over the 3D view, in drawable pixels. A panel is a Box with the
/// items over it; whoever lays out the UI (the game's HUD, a tool's panel) hands a list of
/// these in drawing order, later ones over earlier ones. Clicks do not come back through here:
/// the pointer reaches the game, which knows where its buttons are.
struct UiItem {
    enum class Kind {
        /// A filled rectangle in `color` with corners rounded by `corner` pixels.
        Box,
        /// The generated texture named `picture` stretched over `box`, tinted by `color`.
        Picture,
        /// `text` at `textPixels` in `color`: centred in `box` (with a soft shadow when
        /// `shadow`), or, when `wrap`, from the top left `padding` pixels in, broken at the
        /// box's width and cut off at its edges.
        Text,
        /// A box in `color` with rounded `corner`s and a dark edge `outline` pixels wide, its
        /// label `text` centred at `textPixels` in black or white, whichever reads on it. A
        /// `pressed` button is drawn darker, one not `enabled` faded.
        Button,
        /// `rows` of text in `color`, one line each at `textPixels`, from the top left
        /// `padding` pixels in, cut off at the box's edges.
        List,
    };
    Kind kind = Kind::Box;
    UiBox box;
    glm::vec4 color{1.0f};
    float corner = 0.0f;
    float outline = 0.0f;
    std::string picture;
    std::string text;
    float textPixels = 0.0f;
    bool shadow = false;
    bool wrap = false;
    float padding = 0.0f;
    bool pressed = false;
    bool enabled = true;
    std::vector<std::string> rows;
};

}  // namespace platform
