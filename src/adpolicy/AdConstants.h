#pragma once

#include <string>

namespace adpolicy {

/// The process-wide switchboard of the advertising layer: the global ad switches and pacing
/// delays (rewritten once at start-up by the device classification), the run-time flags the ad
/// formats share, the persisted ad keys with their queries, and three utilities (reachability,
/// installed-package query, log colouring).
///
/// Static only. Main thread only: the fields are plain statics without locking. The persisted
/// keys and the utilities use the platform services of engine::Engine::Current()
/// (PrefsStore, DeviceInfo, AndroidBridge); a service that is not registered is a set-up error
/// and raises std::logic_error.
class AdConstants {
  public:
    AdConstants() = delete;

    /// The game's ad-relevant state, kept for game code.
    enum class States : int {
        OnGameOver = 0,
        OnPlaying = 1,
        OnBecomeActive = 2,
        OnPause = 3,
        OnMainMenu = 4,
        OnMoreGames = 5,
        OnHalfSummaryMenu = 6,
        Default = 7,
        OnRewarded = 8,
        OnRewardedInterstitial = 9,
    };

    enum class RewardedAdsShowState : int {
        None = 0,
        Rewarded = 1,
        RewardedInterstitial = 2,
    };

    // --- Static fields ------------------------------------------------------------------------
    // They live in one state record, so that its initial values are written once, here; each
    // field's name is a reference into it.

    /// The application identifier of the build (the WEBGRAB_PACKAGE_NAME build setting).
    static std::string DefaultPackageName();

    struct State {
        States currentState = States::OnGameOver;
        /// The application identifier of the build (the WEBGRAB_PACKAGE_NAME build setting).
        std::string packageName = DefaultPackageName();
        bool shouldShowRateMenu = false;
        bool isfirstTime = false;
        bool isAdmobSDKInitilized = false;
        /// Set (only ever to true) by the device classification: selects the low-end policy set.
        bool isLowEndDevice = false;
        /// Set (only ever to true) by the device classification: selects the limit-ads policy set.
        bool limitAds = false;
        bool showBannerAd = true;
        bool showAdaptiveBannerAd = true;
        /// The MREC view.
        bool showNativeBannerAd = true;
        bool showStaticAd = true;
        bool showInterstitialAd = true;
        bool showRewardedAd = true;
        bool showRewardedInterstitialAd = true;
        bool showApplovinAppOpen = true;
        bool showAdmobAppOpen = true;
        /// Seconds after the last interstitial (and after the last app-open ad) before the next.
        int adDelay = 1;
        /// Seconds after the last rewarded ad before the next.
        int AdDelayReward = 2;
        /// The rewarded ad on screen has granted its reward.
        bool sawRewarded = false;
        /// A full-screen ad is on screen.
        bool resumeFromAds = false;
        /// Something full-screen has just been on screen: the next app-open trigger is skipped
        /// once.
        bool IsAdWasShowing = false;
        bool isUiOverNgui = false;
        bool showAppOpenAfterAd = false;
        /// Session modulus of CanShowFirstAppOpen.
        int firstAppOpenSession = 2;
    };

  private:
    static State state_;

  public:
    // The fields by name, as the game uses them; State says what each one means.
    static inline States& currentState = state_.currentState;
    static inline std::string& packageName = state_.packageName;
    static inline bool& shouldShowRateMenu = state_.shouldShowRateMenu;
    static inline bool& isfirstTime = state_.isfirstTime;
    static inline bool& isAdmobSDKInitilized = state_.isAdmobSDKInitilized;
    static inline bool& isLowEndDevice = state_.isLowEndDevice;
    static inline bool& limitAds = state_.limitAds;
    static inline bool& showBannerAd = state_.showBannerAd;
    static inline bool& showAdaptiveBannerAd = state_.showAdaptiveBannerAd;
    static inline bool& showNativeBannerAd = state_.showNativeBannerAd;
    static inline bool& showStaticAd = state_.showStaticAd;
    static inline bool& showInterstitialAd = state_.showInterstitialAd;
    static inline bool& showRewardedAd = state_.showRewardedAd;
    static inline bool& showRewardedInterstitialAd = state_.showRewardedInterstitialAd;
    static inline bool& showApplovinAppOpen = state_.showApplovinAppOpen;
    static inline bool& showAdmobAppOpen = state_.showAdmobAppOpen;
    static inline int& adDelay = state_.adDelay;
    static inline int& AdDelayReward = state_.AdDelayReward;
    static inline bool& sawRewarded = state_.sawRewarded;
    static inline bool& resumeFromAds = state_.resumeFromAds;
    static inline bool& IsAdWasShowing = state_.IsAdWasShowing;
    static inline bool& isUiOverNgui = state_.isUiOverNgui;
    static inline bool& showAppOpenAfterAd = state_.showAppOpenAfterAd;
    static inline int& firstAppOpenSession = state_.firstAppOpenSession;

    // --- Persisted keys (PrefsStore ints) -------------------------------------------------

    /// 1 (the default): ads may be shown; any other value: ads are off for this user.
    static constexpr const char* kAdsKey = "ADS_KEY";
    /// 1 (the default): the rate prompt may still be offered.
    static constexpr const char* kRateKey = "RATE_KEY";
    /// Sessions counted so far (default 0).
    static constexpr const char* kGameSessionKey = "GameSession";
    /// 1 (the default): the menu this switch guards may be shown.
    static constexpr const char* kCpMenuKey = "CP_Menu";

    // --- Operations ------------------------------------------------------------------------

    /// Same answer as isInternetReachable.
    static bool GetInternetStatus();
    /// True when the device reports a route through the carrier's data network or a local-area
    /// network; asked afresh on each call. It says nothing of whether a server answers.
    static bool isInternetReachable();
    /// True when "GameSession" is an exact multiple of firstAppOpenSession; with a modulus of 0,
    /// true only while the count is 0.
    static bool CanShowFirstAppOpen();
    /// "GameSession", 0 when absent.
    static int getGameSession();
    /// Stores "GameSession" + 1 (no save request; it reaches the file at the store's next save).
    /// The count stops at the largest int.
    static void CountGameSession();
    /// True exactly when "ADS_KEY" (default 1) equals 1.
    static bool shouldDisplayAds();
    /// True exactly when "RATE_KEY" (default 1) equals 1.
    static bool shouldDisplayRateMenu();
    /// True when an installed Android package has exactly this identifier (case-sensitive).
    /// Catches nothing: an error of the Java bridge reaches the caller as platform::JavaException.
    static bool checkPackageAppIsPresent(const std::string& package);
    /// The same installed-package query for the given identifier (not the field packageName).
    static bool IsCurrentPackageAvailable(const std::string& packageName);
    /// True exactly when "CP_Menu" (default 1) equals 1.
    static bool shouldDisplayCPMenu();
    // --- The user's choices (each saved at once) -----------------------------------------

    /// Switches ads off for this user: "ADS_KEY" 0, saved now, and the standard banner taken
    /// off the screen when the ad controller exists (rewarded ads stay available).
    static void disableAds();
    /// Switches ads on again: "ADS_KEY" 1, saved now. A hidden banner comes back at the next
    /// request to show it.
    static void EnableAds();
    /// Records that the user has rated the app: "RATE_KEY" 0, saved now, which silences the rate
    /// prompts for good, and the standard banner taken off the screen when the ad controller
    /// exists.
    static void userHasRatedApp();

    /// Rich-text colour markup: "<color=" C ">" ["<b>"] T ["</b>"] "</color>"; neither the
    /// colour nor the text is checked or changed.
    static std::string Colorize(const std::string& text, const std::string& color, bool bold);
    /// The way back to automatic garbage collection (platform::GarbageCollector): switches the
    /// collector's mode to enabled, then runs a blocking collection of all generations. Nothing
    /// in the game calls it; it is there for code that needs the automatic collector back.
    static void EnableGC();

    /// Gives every static field its initial value again (one assignment of a fresh State) and
    /// forgets which rules wrote the switches (AdSwitchRules). The
    /// statics live for the process; tests call this so that one test's writes do not reach
    /// the next.
    static void ResetToInitialValues();
};

// NOTE: defined here, ahead of every user, so that it is initialised before any static of a file
// that includes this header reads it (an inline variable comes first in each such file).
inline AdConstants::State AdConstants::state_{};

}  // namespace adpolicy
