#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "backends/sdl/UiLayer.h"
#include "platform/AdScreen.h"

namespace platform::sdl {

using platform::AdScreen;
using platform::AdViewContent;
using platform::FullScreenAdContent;

/// One piece of the ads' draw list, in drawable pixels from the top left.
struct AdDrawItem {
    enum class Kind { Box, Text };
    Kind kind = Kind::Box;
    ScreenBox box;
    glm::vec4 color{1.0f};
    /// Texts only: drawn centred in `box` at `textPixels`.
    std::string text;
    float textPixels = 0.0f;
};

/// The ads laid out on a screen: what to draw, in order, and where the close button takes a
/// press (none when no full-screen ad is up, or its button does not take presses yet).
struct AdOverlayLayout {
    std::vector<AdDrawItem> items;
    std::optional<ScreenBox> closeButton;
    /// Whether a full-screen ad covers the game: the pointer goes to it, not to the game.
    bool coversGame = false;
    /// The bands at the screen's top and bottom that the views take, pixels: a view whose
    /// centre is in the screen's upper half takes the band down to its lower edge, any other
    /// the band up to its upper edge. The game's UI is laid out between them (UiCanvas).
    float topBand = 0.0f;
    float bottomBand = 0.0f;
};

/// Lays out `ads` on a screen of `screen` drawable pixels. Views are drawn at the scale of the
/// HUD (a banner 320 by 50 reference points, an MREC 300 by 250, times two on the 720-wide
/// reference screen); the full-screen ad fills the screen, with the format's name, the network,
/// the countdown and a close button at the top right.
AdOverlayLayout LayOutAds(const AdScreen& ads, const glm::vec2& screen);

/// Whether `point` (drawable pixels from the top left) is on the layout's close button.
bool HitsCloseButton(const AdOverlayLayout& layout, const glm::vec2& point);

/// The countdown's text: "Closes in 3 s", counting whole seconds up.
std::string CountdownText(double secondsLeft);

}  // namespace platform::sdl
