#pragma once

#include "backends/sdl/AdOverlay.h"

namespace platform::sim {
class SimMediationSdk;
}

namespace app {

/// Carries the ads between the sandbox ad network and the window: what the network has on
/// screen, as the record the frontend draws, and the player's press on the full-screen ad's
/// close button back to the network. `sdk` outlives it. Main thread only.
class AdScreenBridge {
  public:
    explicit AdScreenBridge(platform::sim::SimMediationSdk& sdk) : sdk_(sdk) {}

    /// The views on screen and the full-screen ad, now.
    platform::sdl::AdScreen Read() const;
    /// The player pressed the close button: the ad on screen closes (a rewarded ad closed
    /// before its end earns nothing).
    void ClosePressed();
    bool FullScreenUp() const;

  private:
    platform::sim::SimMediationSdk& sdk_;
};

}  // namespace app
