#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/DateTime.h"
#include "platform/MediationSdk.h"

namespace ads {

/// What the ad controller holds at one moment, read without changing anything: for the game
/// maker's tools (the invariant checks, the inspector), which look at the layer from outside.
struct AdLayerState {
    /// One format's part of the controller.
    struct Format {
        /// The controller's own load-in-flight flag (for the banner also set by a show request,
        /// for the MREC only by a show request).
        bool loadInFlight = false;
        /// A full-screen show of ours is on screen; for a view, it has loaded and is up.
        bool showing = false;
        /// Counts the full-screen shows begun, so that one show is told from the next.
        std::uint64_t showSerial = 0;
        /// Real seconds of the show request or of its last notification (full-screen only).
        double lastReport = 0.0;
        /// Consecutive load failures.
        std::int32_t retryAttempt = 0;
        /// The game time (engine::Time::time) at which the retry load scheduled after a failed
        /// load is due; none while no retry waits (the MREC view retries by itself).
        std::optional<double> retryDue;
        /// The pacing mark (interstitial, rewarded, app-open); the earliest date-time until set.
        engine::DateTime pacingMark = engine::DateTime::MinValue();
    };

    /// The game time at which the state was read.
    double gameSeconds = 0.0;
    /// The SDK has reported its initialisation to the controller.
    bool sdkInitialized = false;
    /// A full-screen ad holds the screen (AdConstants::resumeFromAds).
    bool screenTaken = false;
    /// The next app-open attempt is skipped (AdConstants::IsAdWasShowing).
    bool adWasShowing = false;
    /// Seconds between interstitials (AdConstants::adDelay) and between rewarded ads
    /// (AdConstants::AdDelayReward).
    double interstitialDelaySeconds = 0.0;
    double rewardedDelaySeconds = 0.0;
    /// Indexed by platform::AdFormat.
    std::array<Format, 5> formats{};

    Format& of(platform::AdFormat format) { return formats[static_cast<std::size_t>(format)]; }
    const Format& of(platform::AdFormat format) const {
        return formats[static_cast<std::size_t>(format)];
    }
};

}  // namespace ads
