#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdLayerState.h"
#include "app/AdTimeline.h"
#include "app/RecordingMediationSdk.h"
#include "engine/DateTime.h"

namespace engine {
class Time;
}  // namespace engine

namespace app {

/// The ad layer's invariants, checked at every call the layer makes to the mediation SDK, at
/// every notification (before and after the layer has handled it) and at the end of every
/// frame. Each is stated per format as the layer's written behaviour allows it:
///
/// - OneLoadInFlight (interstitial, rewarded, app-open): a load counts as in flight while the
///   controller's own flag is set, from the load call until the controller clears it (the
///   answer, or the load watchdog's release after kLoadWatchdogSeconds of game time); no second
///   load goes out while one is. The banner is left out: its view loads and refreshes by itself
///   and its load call makes no test. An app-open load made without its handlers keeps no flag.
/// - SoundAndTimeRestored: when a full-screen ad of ours ends (close, display failure, the
///   lost-close guard), the game sound is on again after an interstitial or rewarded ad (they
///   turn it off for the show), as it was for an app-open ad (which does not touch it), and the
///   time scale is what it was at the show.
/// - OneRewardDecision: no more reward decisions (granted or cancelled) than rewarded shows
///   that did not fail to display.
/// - NoAppOpenRightAfterAd: an app-open ad does not show on the first app-open attempt after
///   an interstitial or rewarded ad closed, or after another app-open ad showed: that attempt
///   only clears AdConstants::IsAdWasShowing.
/// - OneFullScreenAd: no full-screen show call while another full-screen ad is on screen (from
///   its show call to its close, its display failure or its release by the controller).
/// - PacingKept (interstitial, rewarded): a show goes out no sooner than the format's delay
///   after its pacing mark: the SDK's initialisation or the format's last close. The app-open
///   show path makes no pacing test and is left out.
/// - NoLoadBeforeSdk: no interstitial, rewarded or banner load (a banner's creation starts its
///   loads) before the SDK has reported its initialisation.
/// - MainThreadDelivery: every notification is delivered on the main thread.
/// - HiddenBannerStaysHidden: a banner the game has not put up may load and refresh by itself,
///   but a load result other than the first one after its creation never shows it.
/// - NoDeadFormat: no format is left dead for the session by one lost notification: no load
///   flag stays set longer than the load watchdog, no full-screen show stays up longer than the
///   lost-close guard without any notification, and the screen is not held
///   (AdConstants::resumeFromAds) with no full-screen ad of ours up.
///
/// A violation is written to the log at once, with the timeline entries around it once they
/// are known, and counted. Main thread only, but for Notified, which any thread may call.
class AdInvariants final : public MediationWatch {
  public:
    enum class Rule {
        OneLoadInFlight,
        SoundAndTimeRestored,
        OneRewardDecision,
        NoAppOpenRightAfterAd,
        OneFullScreenAd,
        PacingKept,
        NoLoadBeforeSdk,
        MainThreadDelivery,
        HiddenBannerStaysHidden,
        NoDeadFormat,
    };

    struct Violation {
        Rule rule = Rule::OneLoadInFlight;
        std::optional<platform::AdFormat> format;
        std::string text;
        /// The timeline entry it was found at (the last one added by then).
        std::uint64_t seq = 0;
        std::int64_t frame = 0;
        double gameSeconds = 0.0;
        /// The timeline entries around it: up to kContextBefore before it, it, and up to
        /// kContextAfter after it; complete once those have come or the run has ended.
        std::vector<std::string> context;
        bool contextComplete = false;

        /// "invariant OneLoadInFlight broken at frame 120 (game 2.00 s), Interstitial: ..."
        std::string Line() const;
    };

    /// Seconds of game time after which the controller gives up an unanswered load, and of real
    /// time after which it releases a show that had no notification; the checks allow one
    /// second beyond each for the frame that notices.
    static constexpr double kLoadWatchdogSeconds = 60.0;
    static constexpr double kLostCloseSeconds = 600.0;
    static constexpr double kSlackSeconds = 1.0;
    /// How far a show may come before its pacing allows it: the controller reads the clock a
    /// moment after the recorder did.
    static constexpr double kPacingToleranceSeconds = 0.001;
    static constexpr std::uint64_t kContextBefore = 9;
    static constexpr std::uint64_t kContextAfter = 10;

    /// The controller's state now; none while there is no controller.
    using StateSource = std::function<std::optional<ads::AdLayerState>()>;
    /// Told each violation as it is found (the log, in the game).
    using Report = std::function<void(const Violation&)>;

    /// `time` and `timeline` outlive this; the constructing thread is the main thread.
    AdInvariants(const engine::Time& time, AdTimeline& timeline, StateSource state,
                 Report report = {});

    // --- What the checks hear ---------------------------------------------------------------

    void BeforeCall(const SdkCall& call) override;
    void AfterCall(const SdkCall& call) override;
    void Notified(const SdkNotification& notification) override;
    void Handled(const SdkNotification& notification) override;
    /// The layer turned the game sound on or off (AdController's updateGameSoundMethod).
    void GameSound(bool on);
    /// The layer decided a reward (AdController's gaveRewardMethod or cancelRewardedAdMethod).
    void RewardDecided(bool granted);
    /// The end of a frame: the checks that look at how long something has lasted.
    void EndFrame();
    /// The run has ended: the violations' context is completed with what the timeline holds.
    void Finish();

    // --- Results ----------------------------------------------------------------------------

    /// The violations found so far, in order.
    std::vector<Violation> violations() const;
    std::size_t violationCount() const;
    /// "invariants: 0 violations", "invariants: 2 violations (OneLoadInFlight 1, PacingKept 1)".
    std::string SummaryLine() const;

  private:
    static constexpr std::size_t kFormats = 5;

    /// A full-screen ad put on screen by a show call, as far as the calls and notifications
    /// tell, until its close, its display failure or its release.
    struct OnScreen {
        bool up = false;
        /// The sound it must leave behind, and the time scale at its show.
        bool soundAfter = true;
        float timeScale = 1.0f;
    };

    /// What the checks keep of one full-screen format.
    struct FullScreen {
        /// A load the controller keeps in flight, and the game time of its call.
        bool loadOutstanding = false;
        double loadGameSeconds = 0.0;
        /// Game seconds since the controller's load flag has been seen set without a break.
        std::optional<double> flagSetSince;
        OnScreen screen;
        /// The controller's show record as last settled.
        bool showing = false;
        std::uint64_t serial = 0;
        /// Pacing mark, from the SDK's initialisation and the format's closes.
        engine::DateTime pacingMark = engine::DateTime::MinValue();
        /// The date-time of the notification under way, for a close it turns out to be.
        engine::DateTime heardAt = engine::DateTime::MinValue();
        /// A long-lasting condition already reported, so that it is counted once.
        bool deadLoadReported = false;
        bool deadShowReported = false;
    };

    void Violate(Rule rule, std::optional<platform::AdFormat> format, std::string text);
    /// What every look at the controller updates: load flags that have been cleared, and the
    /// skip of the next app-open attempt.
    void Observe(const ads::AdLayerState& state);
    /// After a notification has been handled and at the end of a frame: the shows that ended.
    void Settle(const ads::AdLayerState& state, const SdkNotification* handled);
    void CheckShow(platform::AdFormat format, const ads::AdLayerState* state);
    void CompleteContexts(bool final);
    FullScreen& Of(platform::AdFormat format) {
        return fullScreen_[static_cast<std::size_t>(format)];
    }

    const engine::Time& time_;
    AdTimeline& timeline_;
    StateSource state_;
    Report report_;

    mutable std::mutex mutex_;
    std::vector<Violation> violations_;

    bool sdkInitialized_ = false;
    std::array<FullScreen, kFormats> fullScreen_{};
    bool soundOn_ = true;
    /// The notification under way, between Notified and Handled.
    std::optional<SdkNotification> current_;
    // Rewarded shows and decisions.
    int rewardedShows_ = 0;
    int rewardedFailed_ = 0;
    int rewardDecisions_ = 0;
    // The skip of the next app-open attempt: owed, and whether the layer's flag has been seen
    // set since it became owed.
    bool appOpenSkipOwed_ = false;
    bool skipFlagSeen_ = false;
    // The banner as the game has it.
    bool bannerCreated_ = false;
    bool bannerUp_ = false;
    int bannerLoadResults_ = 0;
    bool screenHeldReported_ = false;
};

const char* ToString(AdInvariants::Rule rule);

}  // namespace app
