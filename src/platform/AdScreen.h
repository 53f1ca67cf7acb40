#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/MediationSdk.h"

namespace platform {

/// The full-screen ad on screen, as the window draws it over the game.
struct FullScreenAdContent {
    /// The format's name ("Interstitial").
    std::string format;
    std::string network;
    /// Seconds until it closes by itself.
    double secondsLeft = 0.0;
    /// Whether its close button takes presses yet.
    bool closable = true;
};

/// A banner or MREC view on screen.
struct AdViewContent {
    AdFormat format = AdFormat::Banner;
    BannerPosition position = BannerPosition::BottomCenter;
    /// Empty while the view has no ad.
    std::string network;
    /// The banner's width when one was set; the standard width otherwise.
    std::optional<float> widthPixels;
    std::optional<AdColor> background;
};

/// Everything of the ads the window draws this frame: the views at their anchors, then the
/// full-screen ad over everything.
struct AdScreen {
    std::vector<AdViewContent> views;
    std::optional<FullScreenAdContent> fullScreen;
};

}  // namespace platform
