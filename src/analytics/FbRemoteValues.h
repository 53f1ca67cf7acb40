#pragma once

#include "engine/Component.h"

namespace analytics {

/// The values of FbRemoteValues, with their defaults (each launch starts from them).
struct FbRemoteValuesState {
    /// An interstitial after every this-many levels, up to level 10.
    int interstitialLevelGap = 5;
    /// The main menu may put up the banner ad.
    bool bannerAdEnabled = true;
    /// App-open ads may show.
    bool openAdEnabled = true;
    /// An interstitial after every this-many levels, after level 10.
    int interGap10Onward = 2;
};

/// The remotely steered values of the game: the interstitial pacing by level, the menu banner
/// switch and the app-open ad switch. Each launch starts from the defaults of the State; the
/// remote-configuration fetch may overwrite them.
///
/// The values are process-wide statics, read and written on the main thread only. They live in
/// one record so that they go back to their defaults in one assignment (ResetStatics); the names
/// the game reads are references into it.
class FbRemoteValues : public engine::Component {
  public:
    using State = FbRemoteValuesState;

    static inline State state_{};
    static inline int& interstitialLevelGap = state_.interstitialLevelGap;
    static inline bool& bannerAdEnabled = state_.bannerAdEnabled;
    static inline bool& openAdEnabled = state_.openAdEnabled;
    static inline int& interGap10Onward = state_.interGap10Onward;

    /// Puts every value back to its default; for tests.
    static void ResetStatics();
};

}  // namespace analytics
