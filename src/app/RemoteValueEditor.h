#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/AdInspector.h"
#include "platform/Keys.h"

namespace platform::sim {
class SimRemoteConfigService;
}

namespace app {

/// A remote value typed in the ad inspector: its key and the text to answer for it.
struct RemoteValueEdit {
    std::string key;
    std::string text;
    bool operator==(const RemoteValueEdit&) const = default;
};

/// What one look at the window's keys does to the remote value editor.
struct RemoteEditStep {
    AdInspectorView view;
    /// The edit that Enter applied in this look.
    std::optional<RemoteValueEdit> applied;
    /// The keys the editor left for the window's other actions (KeyActions), in order.
    std::vector<platform::Key> unused;
};

/// The editor after `keys` and the text `typed` since the last look. While the inspector is up,
/// Up and Down pick a remote value (its row is marked) and Enter starts editing it from the
/// text it reads now. While one is edited every key but F1, F11 and F12 (which type nothing and
/// keep their actions) is the editor's: the text typed in the look
/// is added first (control characters left out), then Backspace takes off the last character,
/// Enter applies the text (an empty one drops the edit) and Escape drops the edit. With the
/// inspector down the editor takes nothing and no edit stays open.
RemoteEditStep EditRemoteValues(AdInspectorView view, const std::vector<platform::Key>& keys,
                                const std::string& typed,
                                const analytics::FbRemoteValuesState& values);

/// Makes `edit` an override from now on: the remote-configuration backend answers it over the
/// file and --remote-set (the value shows "overridden"), and the game takes it at once through
/// the remote entries' handlers, as a fetched value, so the next decision that reads it follows
/// it. Without the analytics manager only the backend takes it, for the next fetch.
void ApplyRemoteOverride(const RemoteValueEdit& edit,
                         platform::sim::SimRemoteConfigService& service);

}  // namespace app
