/*
 * Copies the sandbox network's current state into the record the window draws, and passes the
 * close press and the question whether an ad is up straight to the network.
 */
#include "app/AdScreenBridge.h"

#include "backends/sim/SimMediationSdk.h"

namespace app {

platform::sdl::AdScreen AdScreenBridge::Read() const {
    platform::sdl::AdScreen screen;
    for (const auto& view : sdk_.VisibleViews()) {
        screen.views.push_back(
            {view.format, view.position, view.networkName, view.widthPixels, view.background});
    }
    // With no ad up, fullScreen stays as AdScreen's own construction leaves it.
    if (const auto ad = sdk_.AdOnScreen()) {
        screen.fullScreen = platform::sdl::FullScreenAdContent{
            platform::ToString(ad->format), ad->networkName, ad->secondsLeft, true};
    }
    return screen;
}

void AdScreenBridge::ClosePressed() {
    sdk_.CloseShownAd();
}

bool AdScreenBridge::FullScreenUp() const {
    return sdk_.AdOnScreen().has_value();
}

}  // namespace app
