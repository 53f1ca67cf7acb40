#pragma once

#include "analytics/FirebaseRemoteData.h"
#include "engine/Component.h"
#include "engine/TypeRegistry.h"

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
/// remote-configuration fetch may overwrite them through the four handlers, which the scene
/// wires as listeners of the configured remote entries (QZAnalysisManager::remote_Data).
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

    // The handlers. Each copies one value field of `data` into its static, whatever the
    // entry's type, and logs the new value; nothing is checked (a zero or negative gap is
    // stored as it is: its meaning is the reader's).

    /// interstitialLevelGap = DefaultValue_Number.
    void InterstitialLevelGap(FirebaseRemoteData& data);
    /// bannerAdEnabled = DefaultValue_Boolean.
    void BannerAdEnabled(FirebaseRemoteData& data);
    /// openAdEnabled = DefaultValue_Boolean.
    void OpenAdEnabled(FirebaseRemoteData& data);
    /// interGap10Onward = DefaultValue_Number.
    void InterGap10Onward(FirebaseRemoteData& data);

    /// Puts every value back to its default; for tests.
    static void ResetStatics();

    static void Describe(engine::TypeRegistry::Builder<FbRemoteValues>& t);
};

}  // namespace analytics
