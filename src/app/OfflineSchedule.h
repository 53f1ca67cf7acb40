#pragma once

#include <vector>

#include "app/GameTimeSpans.h"
#include "app/Options.h"

namespace platform::sim {
class NetworkSwitchDeviceInfo;
}

namespace app {

/// The spells without network of a headless run (--offline-at): the device's network switch
/// goes off when the game time reaches a spell's start and on again when it is over (never,
/// for a spell without a duration). Spells that overlap or touch are one.
class OfflineSchedule {
  public:
    explicit OfflineSchedule(const std::vector<OfflineSpell>& spells);

    /// Turns `network` for every change due by `gameSeconds`, in order, and returns how many
    /// it made. Call once a frame with the time of the frame to come.
    int Apply(platform::sim::NetworkSwitchDeviceInfo& network, double gameSeconds);

  private:
    GameTimeSpans spans_;
};

}  // namespace app
