#pragma once

#include <optional>
#include <vector>

#include "platform/Keys.h"

namespace app {

/// What a key does in the window.
enum class KeyAction {
    Quit,              // Escape
    ToggleStats,       // F1: the stats overlay
    ToggleFullScreen,  // F11
    Screenshot,        // F12: the frame to the next free webgrab-N.png
    AdTestPanel,       // T: the ad test panel, or from it back to the menu
    RateDialog,        // U: the star rating dialog
    IosRateMenu,       // I: the iOS rate menu
    AdInspector,       // A: the ad inspector overlay
    InspectorFilter,   // 0 to 5: the inspector's timeline, all formats or one (InspectorFilterOf)
    InspectorOlder,    // J: the inspector's timeline a page further back
    InspectorNewer,    // K: the inspector's timeline a page forward
};

/// The action of `key`; none for a key that does nothing.
std::optional<KeyAction> ActionOfKey(platform::Key key);

/// The filter a digit key asks of the inspector's timeline: 0 all formats (-1), 1 to 5 the
/// formats in the order of platform::AdFormat (0 to 4); none for another key.
std::optional<int> InspectorFilterOf(platform::Key key);

/// The actions asked for by the keys pressed in one look at the window. A request is one
/// however often its key was pressed; a toggle flips once per press.
struct KeyRequests {
    bool quit = false;
    bool toggleStats = false;
    bool toggleFullScreen = false;
    bool screenshot = false;
    bool adTestPanel = false;
    bool rateDialog = false;
    bool iosRateMenu = false;
    bool toggleInspector = false;
    /// The last filter key pressed (InspectorFilterOf).
    std::optional<int> inspectorFilter;
    /// Pages to scroll the inspector's timeline back (negative: forward).
    int inspectorScroll = 0;
};
KeyRequests RequestsOfKeys(const std::vector<platform::Key>& keys);

}  // namespace app
