#pragma once

namespace analytics {

/// The persisted flag that records whether the tracking-consent prompt has been shown
/// ("GoogleAppTracking" in the PrefsStore: 1 shown, 0 or absent not). Nothing in the game shows
/// the prompt yet, so nothing calls these.
///
/// Static only; main thread only.
class GoogleAppTrackingConstants {
  public:
    GoogleAppTrackingConstants() = delete;

    /// The PrefsStore key of the flag.
    static constexpr const char* kKey = "GoogleAppTracking";

    /// Stores 1 (true) or 0 (false) and saves the store at once.
    static void setAppTracking(bool target);
    /// True exactly when the stored value is 1; a missing key reads 0.
    static bool hasShownGpAppTrackiing();
};

}  // namespace analytics
