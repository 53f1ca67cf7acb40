#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdDecision.h"
#include "ads/AdLayerState.h"
#include "ads/FullScreenShow.h"
#include "engine/Component.h"
#include "engine/DateTime.h"
#include "engine/Delegate.h"
#include "engine/Ref.h"
#include "engine/StaticCallbackList.h"
#include "engine/TypeRegistry.h"
#include "platform/MediationSdk.h"
#include "platform/RemoteConfigService.h"

namespace platform {
class AlertPopup;
}  // namespace platform
namespace prompts {
class InappReviewManager;
}  // namespace prompts

namespace ads {

class SdkEventBinding;

/// The single component through which the game shows advertising. One instance lives for the
/// whole run on the persistent scene object; it drives the mediation SDK (platform::MediationSdk)
/// and tells the rest of the game what happened through static callback lists.
///
/// Main thread only: creation, the public operations, the SDK's notifications and the delayed
/// calls. Only subscribing and unsubscribing a callback list is safe from any thread.
///
/// Delayed calls by name ("LoadBanner", "LoadInterstitial", "LoadRewardedAd", "reloadAppOpen",
/// "resetRewardedAdisbeingLoaded") go through the engine's Invoke and count scaled game time:
/// they hold while the time scale is 0 (as during a rate dialog), like the rest of the game.
class AdController : public engine::Component {
  public:
    /// The full-screen ad kinds.
    enum class AdType : std::int32_t {
        STATIC = 0,
        INTERSTITIAL = 1,
        REWARDED = 2,
        REWARDED_INTERSTITIAL = 3,
        NO_AD = 4,
        OPEN_AD = 5,
        OPEN_AD_MAX = 6,
        INTERSTITIAL_LIMITED = 7,
    };

    /// The view ad kinds; NATIVE is the MREC view.
    enum class BannerAdTypes : std::int32_t {
        BANNER = 0,
        ADAPTIVE = 1,
        NATIVE = 2,
        IDLE_NATIVE = 3,
    };

    // Callback types of the static lists.
    using bannerLoadingFailed = engine::Delegate<void()>;
    using bannerLoadingSuccessful = engine::Delegate<void()>;
    using nativeBannerLoadingFailed = engine::Delegate<void()>;
    using nativeBannerShow = engine::Delegate<void()>;
    using maxSDKInitializationAddition = engine::Delegate<void()>;
    using rewardedVideoWatched = engine::Delegate<void()>;
    using reviewDialog = engine::Delegate<void()>;
    using NoRewardedAd = engine::Delegate<void()>;
    using cancelRewardedAd = engine::Delegate<void()>;
    using rewardedAdLoad = engine::Delegate<void()>;
    using rewardedAdLoadFailed = engine::Delegate<void()>;
    using rewardedAdShowing = engine::Delegate<void()>;
    using rewardedAdShowingFailed = engine::Delegate<void()>;
    /// The complete map of remote-configuration keys to values, in the service's order.
    using FirebaseRemoteConfig = engine::Delegate<void(const platform::RemoteValueList& keyValues)>;
    /// soundStatus: true = game sound on.
    using SoundDelegate = engine::Delegate<void(bool soundStatus)>;
    /// One ad opportunity and what the controller decided at it.
    using AdDecisionDelegate = engine::Delegate<void(const AdDecision& decision)>;

    // --- Fields, in declaration order ---------------------------------------------------
    // Scene settings first; the scene gives their values.

    /// The banner is the full screen width in pixels instead of 320.
    bool isSmartBanner = false;
    /// The banner gets the extra parameter "adaptive_banner" = "true".
    bool isAdaptiveBanner = false;
    /// Load the banner right after creating it and show it on its first successful load.
    bool showBannerOnIntialization = false;
    /// The banner gets an opaque black background.
    bool shouldHaveBannerBg = false;
    platform::BannerPosition bannerPosition = platform::BannerPosition::TopLeft;
    /// Where the MREC view is created.
    platform::BannerPosition NativeBannerPos = platform::BannerPosition::TopLeft;
    /// Granting a reward restarts the interstitial pacing mark.
    bool shouldResetIntersititialTimeOnReward = false;
    /// The controller's scene object survives scene loads.
    bool dontDestroyOnLoad = true;

  private:
    /// True on every launch after the first, until the first app-open load.
    bool showMaxOpenAdOnSplashSecondTime = false;

  public:
    /// Set when the SDK reports its initialisation; every readiness test requires it.
    bool isSdkInitialized = false;

  private:
    // Consecutive load failures per format.
    std::int32_t bannerRetryAttempt = 0;

  public:
    std::int32_t mRecRetryAttempt = 0;
    std::int32_t interstitialRetryAttempt = 0;

  private:
    std::int32_t rewardedRetryAttempt = 0;

  public:
    /// Interstitial pacing mark; starts at the earliest date-time, so pacing passes until set.
    engine::DateTime currentTime_Interstitial = engine::DateTime::MinValue();

    /// What set a format's pacing mark last: the pause of each format counts from its own mark.
    enum class PaceMark {
        /// The format's start-up (its initialisation).
        StartUp,
        /// The close of its last ad.
        Close,
        /// A granted reward (interstitials, with shouldResetIntersititialTimeOnReward).
        Reward,
        /// A reset asked for from outside (ResetInterstitialTime, ResetRewardedTime).
        Reset,
    };

  private:
    PaceMark interstitialPaceMark = PaceMark::StartUp;
    PaceMark rewardedPaceMark = PaceMark::StartUp;
    engine::DateTime currentTime_Rewarded = engine::DateTime::MinValue();
    engine::DateTime currentTime_AppOpenAd = engine::DateTime::MinValue();
    bool isBannerAdShowing = false;
    /// A banner show asked for before the SDK was ready, to be carried out once it is; a hide
    /// in between drops it.
    bool isBannerShowAwaitingSdk = false;
    /// The opportunity of the banner show kept for the SDK.
    AdOpportunity bannerShowAwaitingOpportunity = AdOpportunity::Request;
    bool isMRECBannerAdShowing = false;
    // Loads and shows in flight.
    bool isBannerAdisbeingLoaded = false;
    bool isMRECBannerAdisbeingLoaded = false;
    bool isInterstitialAdisbeingLoaded = false;
    bool isRewardedAdisbeingLoaded = false;
    bool isAppOpenAdisbeingLoaded = false;

  public:
    /// The controller's static fields in one record, so that the reset is one assignment.
    struct Statics {
        engine::Ref<AdController> instance;
        engine::StaticCallbackList<void()> bannerLoadingFailedMethod;
        engine::StaticCallbackList<void()> bannerLoadingSuccessfulMethod;
        engine::StaticCallbackList<void()> nativeBannerLoadingFailedMethod;
        engine::StaticCallbackList<void()> nativeBannerShowMethod;
        engine::StaticCallbackList<void()> maxSdkInitializationAddition;
        engine::StaticCallbackList<void()> gaveRewardMethod;
        engine::StaticCallbackList<void()> reviewDialogMethod;
        engine::StaticCallbackList<void()> noRewardedVideoMethod;
        engine::StaticCallbackList<void()> cancelRewardedAdMethod;
        engine::StaticCallbackList<void()> rewardedAdLoadMethod;
        engine::StaticCallbackList<void()> rewardedAdLoadFailedMethod;
        engine::StaticCallbackList<void()> rewardedAdShowingMethod;
        engine::StaticCallbackList<void()> rewardedAdShowingFailedMethod;
        engine::StaticCallbackList<void(const platform::RemoteValueList&)>
            onFirebaseRemoteConfigSuccess;
        engine::StaticCallbackList<void(bool)> updateGameSoundMethod;
        engine::StaticCallbackList<void(const AdDecision&)> adDecisionMethod;
    };

  private:
    static Statics statics_;

  public:
    /// The live controller; none before the first is created and once it is destroyed.
    static inline engine::Ref<AdController>& instance = statics_.instance;

  private:
    // Notifications to the rest of the game; see the Subscribe operations below.
    static inline engine::StaticCallbackList<void()>& bannerLoadingFailedMethod =
        statics_.bannerLoadingFailedMethod;
    static inline engine::StaticCallbackList<void()>& bannerLoadingSuccessfulMethod =
        statics_.bannerLoadingSuccessfulMethod;
    static inline engine::StaticCallbackList<void()>& nativeBannerLoadingFailedMethod =
        statics_.nativeBannerLoadingFailedMethod;
    static inline engine::StaticCallbackList<void()>& nativeBannerShowMethod =
        statics_.nativeBannerShowMethod;
    static inline engine::StaticCallbackList<void()>& maxSdkInitializationAddition =
        statics_.maxSdkInitializationAddition;
    static inline engine::StaticCallbackList<void()>& gaveRewardMethod = statics_.gaveRewardMethod;
    static inline engine::StaticCallbackList<void()>& reviewDialogMethod =
        statics_.reviewDialogMethod;
    static inline engine::StaticCallbackList<void()>& noRewardedVideoMethod =
        statics_.noRewardedVideoMethod;
    static inline engine::StaticCallbackList<void()>& cancelRewardedAdMethod =
        statics_.cancelRewardedAdMethod;
    static inline engine::StaticCallbackList<void()>& rewardedAdLoadMethod =
        statics_.rewardedAdLoadMethod;
    static inline engine::StaticCallbackList<void()>& rewardedAdLoadFailedMethod =
        statics_.rewardedAdLoadFailedMethod;
    static inline engine::StaticCallbackList<void()>& rewardedAdShowingMethod =
        statics_.rewardedAdShowingMethod;
    static inline engine::StaticCallbackList<void()>& rewardedAdShowingFailedMethod =
        statics_.rewardedAdShowingFailedMethod;
    static inline engine::StaticCallbackList<void(const platform::RemoteValueList&)>&
        onFirebaseRemoteConfigSuccess = statics_.onFirebaseRemoteConfigSuccess;
    static inline engine::StaticCallbackList<void(bool)>& updateGameSoundMethod =
        statics_.updateGameSoundMethod;
    static inline engine::StaticCallbackList<void(const AdDecision&)>& adDecisionMethod =
        statics_.adDecisionMethod;

  public:
    /// The review component on the controller's own object, found or added at ad start-up.
    engine::Ref<prompts::InappReviewManager> iapInstance;
    /// Created empty; nothing reads it.
    std::vector<std::string> adaptersUsed;

  private:
    std::int32_t appOpenRetryAttempt = 0;
    /// The last ad-unavailable alert shown; it keeps its value after the alert closes.
    std::shared_ptr<platform::AlertPopup> alert;

  public:
    // Declared and kept; no behaviour uses them.
    int staticAdCount = 0;
    engine::DateTime currentTime_banner = engine::DateTime::MinValue();

    // --- The live controller ---------------------------------------------------------------

    /// `instance`; when there is none, logs the error "AdController instance is null. Make
    /// sure the instance is initialized before accessing it." and returns none.
    static engine::Ref<AdController> Instance();

    // --- Callback lists: subscribe and unsubscribe, safe from any thread -------------------
    // Subscribers run synchronously, in subscription order, on the thread that fires; a
    // subscriber's exception reaches the operation that fired the list.

    static void SubscribeBannerLoadingFailedMethod(const bannerLoadingFailed& callback);
    static void UnsubscribeBannerLoadingFailedMethod(const bannerLoadingFailed& callback);
    static void SubscribeBannerLoadingSuccessfulMethod(const bannerLoadingSuccessful& callback);
    static void UnsubscribeBannerLoadingSuccessfulMethod(const bannerLoadingSuccessful& callback);
    static void SubscribeNativeBannerLoadingFailedMethod(const nativeBannerLoadingFailed& callback);
    static void UnsubscribeNativeBannerLoadingFailedMethod(
        const nativeBannerLoadingFailed& callback);
    static void SubscribeNativeBannerShowMethod(const nativeBannerShow& callback);
    static void UnsubscribeNativeBannerShowMethod(const nativeBannerShow& callback);
    /// Fired as the last step of the SDK-initialised handler.
    static void SubscribeMaxSdkInitializationAddition(const maxSDKInitializationAddition& callback);
    static void UnsubscribeMaxSdkInitializationAddition(
        const maxSDKInitializationAddition& callback);
    /// Fired when a rewarded ad closed with its reward earned.
    static void SubscribeGaveRewardMethod(const rewardedVideoWatched& callback);
    static void UnsubscribeGaveRewardMethod(const rewardedVideoWatched& callback);
    /// Fired when the rate menu may still be shown.
    static void SubscribeReviewDialogMethod(const reviewDialog& callback);
    static void UnsubscribeReviewDialogMethod(const reviewDialog& callback);
    /// Fired when a rewarded ad cannot be shown.
    static void SubscribeNoRewardedVideoMethod(const NoRewardedAd& callback);
    static void UnsubscribeNoRewardedVideoMethod(const NoRewardedAd& callback);
    /// Fired when a rewarded ad closed without its reward.
    static void SubscribeCancelRewardedAdMethod(const cancelRewardedAd& callback);
    static void UnsubscribeCancelRewardedAdMethod(const cancelRewardedAd& callback);
    static void SubscribeRewardedAdLoadMethod(const rewardedAdLoad& callback);
    static void UnsubscribeRewardedAdLoadMethod(const rewardedAdLoad& callback);
    static void SubscribeRewardedAdLoadFailedMethod(const rewardedAdLoadFailed& callback);
    static void UnsubscribeRewardedAdLoadFailedMethod(const rewardedAdLoadFailed& callback);
    static void SubscribeRewardedAdShowingMethod(const rewardedAdShowing& callback);
    static void UnsubscribeRewardedAdShowingMethod(const rewardedAdShowing& callback);
    static void SubscribeRewardedAdShowingFailedMethod(const rewardedAdShowingFailed& callback);
    static void UnsubscribeRewardedAdShowingFailedMethod(const rewardedAdShowingFailed& callback);
    /// Fired by OnFirebaseCompleteFetching with the complete remote value map.
    static void SubscribeOnFirebaseRemoteConfigSuccess(const FirebaseRemoteConfig& callback);
    static void UnsubscribeOnFirebaseRemoteConfigSuccess(const FirebaseRemoteConfig& callback);
    /// Fired with false just before a full-screen ad shows and with true when it closes.
    static void SubscribeUpdateGameSoundMethod(const SoundDelegate& callback);
    static void UnsubscribeUpdateGameSoundMethod(const SoundDelegate& callback);
    /// Fired once per ad opportunity (a show request of a view or a full-screen format, a
    /// resume, the splash's app-open load) with the controller's decision and its reason, at
    /// the point where the controller decides, before it calls the SDK. Subscribers only
    /// observe: the decision is taken. Requests of kinds without a route are no opportunity.
    static void SubscribeAdDecisionMethod(const AdDecisionDelegate& callback);
    static void UnsubscribeAdDecisionMethod(const AdDecisionDelegate& callback);

    // --- Public operations of the core -------------------------------------------------

    /// Same as the sound toggle: logs the new state and fires updateGameSoundMethod(status).
    void UpdateGame_Sounds_Banners(bool status);
    /// Fires onFirebaseRemoteConfigSuccess with `keyValues`.
    void OnFirebaseCompleteFetching(const platform::RemoteValueList& keyValues);
    /// Sets the interstitial pacing mark to now.
    void ResetInterstitialTime();
    /// The same, saying what set it.
    void MarkInterstitialPace(PaceMark since);
    /// Sets currentTime_banner to now; nothing reads it.
    void ResetBannerTime();
    /// The rewarded ad cannot be shown: logs it, shows the ad-unavailable alert and fires
    /// noRewardedVideoMethod (also when no alert can be shown).
    void NoAdAvailable();
    /// A rewarded ad has closed: grants the reward when AdConstants::sawRewarded, else cancels.
    void DecideForReward();

    // Notification operations named for the lists that nothing fires; each fires its list.
    // Nothing calls them.
    void BannerAdLoadingSuccessful();
    void BannerLoadingFailed();
    void NativeBannerLoadSuccessful();
    void NativeBannerLoadingFailed();
    void RewardedAdLoaded();
    void RewardedAdLoadFailed();
    void RewardedAdShowing();
    void RewardedAdShowingFailed();

    // --- Start-up and routing ---
    // Start-up runs once per launch, triggered by the scene: it notes the launch in the
    // preferences ("AppOpenSplash"), keeps the screen awake, finds or adds the review component
    // on this object and starts the SDK. When the SDK reports that it is ready the formats start
    // in a fixed order: banner, MREC, app-open (on every launch after the first), interstitial,
    // rewarded, app-open (on the first launch), then maxSdkInitializationAddition fires. Until
    // then no format loads and every full-screen show request is refused as not ready; a banner
    // show request is kept and carried out once the banner exists. Requests by kind
    // return at once and tell the caller nothing; kinds without a route do nothing and log
    // nothing. Destroying the controller detaches the banner, interstitial and rewarded handlers.

    /// The start-up above. The scene triggers it when the remote configuration step ends;
    /// when that step has not ended AdsIds::AdStartWaitSeconds() seconds of real time after the
    /// controller's first frame (a fetch that stays pending or could not start), the
    /// controller runs it itself. A second call in the same run only logs that it changes
    /// nothing: a second SDK start would attach every format's handlers twice.
    void StartAdController();

    /// Puts up the view of the given kind: BANNER and ADAPTIVE the banner, NATIVE the MREC view,
    /// IDLE_NATIVE nothing. Does nothing at all while the user's ads switch is off
    /// (AdConstants::shouldDisplayAds). `IsFirstCall` is accepted and ignored.
    void ShowBannerAd(BannerAdTypes type, bool IsFirstCall);
    /// The same, with the opportunity the decision record names (ShowBannerAd above names
    /// AdOpportunity::Request).
    void ShowBannerAd(BannerAdTypes type, bool IsFirstCall, AdOpportunity opportunity);
    /// Takes the view of the given kind off the screen, whatever the ads switch says: BANNER
    /// and ADAPTIVE the banner, NATIVE the MREC view, IDLE_NATIVE nothing.
    void HideBannerAd(BannerAdTypes type);
    /// The same as HideBannerAd: the view is kept, so a later ShowBannerAd puts it up again.
    void DestroyBannerAd(BannerAdTypes type);
    /// Asks for a load: STATIC and INTERSTITIAL the interstitial (only while ads are on for this
    /// user), REWARDED and REWARDED_INTERSTITIAL the rewarded ad (whatever the ads switch says);
    /// the other kinds nothing.
    void LoadAd(AdType type);
    /// Asks for a show with `adPlacement` handed to the SDK: STATIC and INTERSTITIAL the
    /// interstitial (only while ads are on for this user), REWARDED and REWARDED_INTERSTITIAL
    /// the rewarded ad (whatever the ads switch says: the player asks for it); the other kinds
    /// nothing.
    void ShowAd(AdType type, const std::string& adPlacement);
    /// The same, with the opportunity the decision record names (ShowAd above names
    /// AdOpportunity::RewardedRequest for the rewarded kinds, AdOpportunity::Request else).
    void ShowAd(AdType type, const std::string& adPlacement, AdOpportunity opportunity);
    /// The rate-prompt hook: while the rate menu may still be shown
    /// (AdConstants::shouldDisplayRateMenu), hides the MREC view and fires reviewDialogMethod.
    /// `ratePopUp` is accepted and ignored.
    void PromptRateMenu(bool ratePopUp);

    /// The load-retry back-off shared by the formats: counts one more failure in `attempt`
    /// and returns the seconds to wait before the next load, 2 to the power min(6, attempt):
    /// 2, 4, 8, 16, 32, 64, 64, ... The count stops at the largest int32.
    static double NextRetryDelay(std::int32_t& attempt);

    /// Empties every static callback list and forgets `instance` (a fresh Statics). The statics
    /// live for the process; tests call this so that one test's subscribers do not reach the next.
    static void ResetStatics();

    static void Describe(engine::TypeRegistry::Builder<AdController>& t);

    /// The flags, pacing marks and shows of every format as they are now; changes nothing.
    AdLayerState LayerState() const;

    // --- Banner and MREC ---
    // The two views sit over the game: created once when the SDK has started, then only shown
    // and hidden. Only banner creation makes a readiness test; loads and shows make none.

    /// The banner ad unit is set, ads are on for this user, the banner switch is on and the SDK
    /// has started.
    bool IsBannerAdReadyToLoad() const;
    /// As IsBannerAdReadyToLoad, and no banner load or show is in flight.
    bool IsBannerAdAvailable() const;
    /// The MREC ad unit is set, ads are on, the MREC switch is on and the SDK has started.
    bool IsMRecBannerAdReadToLoad() const;
    /// As IsMRecBannerAdReadToLoad, and no MREC show is in flight.
    bool IsMRecBannerAdAvailable() const;

  private:
    /// Creates the banner at bannerPosition when IsBannerAdReadyToLoad, with its width, the
    /// adaptive extra and the background the settings ask for, and attaches its handlers; loads
    /// it at once when showBannerOnIntialization. Otherwise no banner exists for the run.
    void InitializeBannerAds();
    /// A new banner load; also the target of the delayed call "LoadBanner" (the retry).
    void LoadBanner();
    void ShowBanner(AdOpportunity opportunity);
    void HideBanner();
    /// Detaches the banner handlers; for the tear-down.
    void unregisterBannerEvents();
    /// The banner handlers, attached at initialisation and detached at the tear-down from this
    /// one list, in the same order.
    void BindBannerEvents(const SdkEventBinding& binding);
    /// Creates the MREC view at NativeBannerPos whenever its ad unit is set, whatever the ad
    /// switches say, and attaches its handlers (which stay attached for the run).
    void InitializeMRecAds();
    /// The MREC handlers in their one list; only ever attached, never detached.
    void BindMRecEvents(const SdkEventBinding& binding);
    void ShowMRec(AdOpportunity opportunity);
    void HideMRec();

    void OnBannerAdLoadedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnBannerAdFailedEvent(const std::string& adUnitId, const platform::MediationError& error);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnMRecAdLoadedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnMRecAdFailedEvent(const std::string& adUnitId, const platform::MediationError& error);
    void OnMRecAdClickedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnMRecAdRevenuePaidEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);

  public:
    // --- Interstitial ---
    // Kept loading or loaded from start-up on; shown between levels when adDelay seconds have
    // passed since the last one closed; the game sound goes off before the show and on again
    // at the close or a display failure.

    /// The ad unit is set, ads are on, the interstitial switch is on, no load is in flight and
    /// the SDK has started.
    bool IsInterstitialReadyToLoad() const;
    /// The ad unit is set, the SDK has an interstitial ready, ads and the interstitial switch
    /// are on, the SDK has started and AdConstants::adDelay seconds have passed since the
    /// pacing mark (the last close, the initialisation, or a granted reward).
    bool IsInterstitialAdAvailable() const;

  private:
    /// When IsInterstitialReadyToLoad: starts the pacing mark, attaches the handlers and loads.
    /// Otherwise the handlers stay detached for the run.
    void InitializeInterstitialAds();
    /// Loads when IsInterstitialReadyToLoad, so at most one load is in flight; also the target
    /// of the delayed call "LoadInterstitial" (the retry).
    void LoadInterstitial();
    /// Shows the interstitial with `adPlacement` when it is available, else logs that it is not
    /// ready and asks for a load. The caller is not told either way.
    void ShowInterstitial(const std::string& adPlacement, AdOpportunity opportunity);
    /// Detaches the interstitial handlers; for the tear-down.
    void unregisterInterstitialEvents();
    /// The interstitial handlers, attached at initialisation and detached at the tear-down from
    /// this one list, in the same order.
    void BindInterstitialEvents(const SdkEventBinding& binding);

    void OnInterstitialLoadedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnInterstitialFailedEvent(const std::string& adUnitId,
                                   const platform::MediationError& error);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId,
                                          const platform::MediationError& error,
                                          const platform::AdInfo& adInfo);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnInterstitialRevenuePaidEvent(const std::string& adUnitId,
                                        const platform::AdInfo& adInfo);

    /// The interstitial handlers are attached to the SDK. Without them nothing would turn the
    /// game sound back on at the close, so no interstitial is shown while they are detached.
    bool interstitialEventsRegistered = false;
    /// Clears the interstitial load-in-flight flag; the load's watchdog, the delayed call
    /// "resetInterstitialAdisbeingLoaded" kLoadWatchdogSeconds after each load.
    void resetInterstitialAdisbeingLoaded();
    /// Gives the screen and the sound back for the interstitial on screen, restarts the pacing
    /// and loads the next one: at its close, or when the lost-close guard releases it.
    void EndInterstitialShow();
    /// The interstitial of ours on screen, if any.
    FullScreenShow interstitialShow;

  public:
    // --- Rewarded ---
    // Asked for by the player in exchange for a reward, so it works whatever the user's ads
    // switch says. Kept loading or loaded from start-up on; a load without an answer is given up
    // after 60 seconds (the watchdog); shows are paced by AdConstants::AdDelayReward seconds
    // from the last close. The game sound goes off before the show and on again at the close or
    // a display failure. Only the show's own close decides its reward, once (gaveRewardMethod or
    // cancelRewardedAdMethod), also when the close is repeated or comes after the lost-close
    // guard has freed the screen; a reward reported just after the close still counts. A
    // request that cannot show gets the ad-unavailable alert and noRewardedVideoMethod instead.
    // While any full-screen ad is on screen (AdConstants::resumeFromAds) no rewarded ad is shown.

    /// The ad unit is set, the rewarded switch is on, no load is in flight and the SDK has
    /// started. The user's ads switch is not asked.
    bool IsRewardedAdReadyToLoad() const;
    /// The ad unit is set, the SDK has a rewarded ad ready, the rewarded switch is on,
    /// AdConstants::AdDelayReward seconds have passed since the pacing mark (the last close or
    /// the initialisation) and the SDK has started. The user's ads switch is not asked.
    bool IsRewardedAdAvailable() const;
    /// Clears the rewarded load-in-flight flag; also the load's watchdog, the delayed call
    /// "resetRewardedAdisbeingLoaded" 60 seconds after each load.
    void resetRewardedAdisbeingLoaded();

    /// Seconds of real time that a close without the reward waits for a late reward
    /// notification before the reward is cancelled: some platforms send the reward just after
    /// the close.
    static constexpr double kLateRewardGraceSeconds = 1.0;

  private:
    /// When IsRewardedAdReadyToLoad: starts the pacing mark, attaches the handlers and loads.
    /// Otherwise the handlers stay detached for the run.
    void InitializeRewardedAds();
    /// Loads when IsRewardedAdReadyToLoad and arms the 60-second watchdog; also the target of
    /// the delayed call "LoadRewardedAd" (the retry).
    void LoadRewardedAd();
    /// Shows the rewarded ad with `adPlacement` when it is available; otherwise logs that it is
    /// not ready, shows the ad-unavailable alert, fires noRewardedVideoMethod and asks for a
    /// load. A request while this controller's rewarded ad is on screen is the same request
    /// again and changes nothing.
    void ShowRewardedAd(const std::string& adPlacement, AdOpportunity opportunity);
    /// Sets the rewarded pacing mark to now.
    void ResetRewardedTime();
    /// The same, saying what set it.
    void MarkRewardedPace(PaceMark since);
    /// Detaches the rewarded handlers; for the tear-down.
    void unregisterRewardedEvents();
    /// The rewarded handlers, attached at initialisation and detached at the tear-down from this
    /// one list, in the same order.
    void BindRewardedEvents(const SdkEventBinding& binding);

    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdFailedEvent(const std::string& adUnitId,
                                 const platform::MediationError& error);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId,
                                          const platform::MediationError& error,
                                          const platform::AdInfo& adInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId,
                                         const platform::AdReward& reward,
                                         const platform::AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);

    /// Gives the screen and the sound back for the rewarded show on screen, which has closed
    /// (`closed`) or which the lost-close guard releases, restarts the pacing and loads the next
    /// ad. A closed show's reward is decided (or waits for a late reward); a released one's
    /// stays open for its own close.
    void EndRewardedShow(bool closed);
    /// The close of a show whose reward is still open: grants at once when it was earned,
    /// else waits kLateRewardGraceSeconds for a late reward.
    void CloseOpenReward();
    /// The reward decision of the show whose decision is open, once.
    void SettleReward();
    /// Grants (`earned`) or cancels a reward.
    void DecideReward(bool earned);
    /// The notification naming `showId` (not the show on screen's) is for the rewarded show
    /// that has left the screen with its reward still open.
    bool IsForOpenReward(std::uint64_t showId) const;
    /// The wait of a close without the reward: a reward notification that comes within
    /// kLateRewardGraceSeconds still grants it; after that the reward is cancelled. `decision`
    /// names the open decision it waits for, so that a wait left over does nothing.
    engine::Task AwaitLateReward(std::uint64_t decision);

    /// A rewarded show of ours that has left the screen while its reward is undecided: closed,
    /// waiting a moment for a late reward, or released by the lost-close guard and waiting for
    /// its own close.
    struct OpenReward {
        /// The show's identifier; 0 when the network named none.
        std::uint64_t showId = 0;
        /// Its reward notification has come.
        bool earned = false;
        /// Its close has come.
        bool closed = false;
        /// Tells one open decision from the next, for the wait of a late reward.
        std::uint64_t serial = 0;
    };
    std::optional<OpenReward> openReward;
    std::uint64_t openRewardCount = 0;
    /// The rewarded show of ours on screen, if any.
    FullScreenShow rewardedShow;
    /// The rewarded handlers are attached to the SDK. Without them nothing would hear the close
    /// (the sound would stay off and no reward would be decided), so no rewarded ad is shown
    /// while they are detached.
    bool rewardedEventsRegistered = false;

  public:
    // --- App-open ---
    // Shown when the app comes back to the foreground and, from the second launch on, over the
    // splash scene when the first load completes there. AdConstants::IsAdWasShowing keeps it
    // from following straight on another full-screen ad: the next attempt only clears the flag.
    // It is never shown over another full-screen ad, and while it is up (with its handlers
    // attached) it holds AdConstants::resumeFromAds, so none is shown over it. It does not touch
    // the game sound.

    /// The ad unit is set, ads are on for this user, the app-open switch is on, no reload after
    /// a close is in flight and the SDK has started.
    bool IsAppOpenAdReadyToLoad() const;
    /// The ad unit is set, the SDK has an app-open ad ready, ads and the app-open switch are on,
    /// AdConstants::adDelay seconds have passed since the pacing mark and the SDK has started.
    /// Nothing in the game asks it: the show path makes no pacing test.
    bool IsAppOpenAdAvailable() const;
    /// One attempt to show the app-open ad. A pending AdConstants::IsAdWasShowing is consumed
    /// instead (cleared, no ad); with ads off for this user, or while another full-screen ad is
    /// on screen, nothing happens; with no ad ready, a load is asked for.
    void ShowAppLovinAppOpen();
    /// The same, with the opportunity the decision record names (ShowAppLovinAppOpen above
    /// names AdOpportunity::Request).
    void ShowAppLovinAppOpen(AdOpportunity opportunity);
    /// The app-open ad closed: reloads when IsAppOpenAdReadyToLoad.
    void OnAppOpenDismissedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);

  protected:
    /// The foreground hook: a resume (`paused` false) tries the app-open ad when the remote
    /// switch FbRemoteValues::openAdEnabled allows it; a pause does nothing.
    void OnApplicationPause(bool paused) override;

  private:
    /// When IsAppOpenAdReadyToLoad: starts the pacing mark, attaches the handlers (for the rest
    /// of the run) and loads. Otherwise there are no app-open handlers for the run.
    void InitializeAppOpenAds();
    /// The app-open handlers in their one list; only ever attached, never detached.
    void BindAppOpenEvents(const SdkEventBinding& binding);
    /// Asks the SDK for an app-open ad, without a test or a flag; also the target of the
    /// delayed call "reloadAppOpen" (the retry).
    void reloadAppOpen();
    /// Sets the app-open pacing mark to now.
    void ResetAppOpenTime();

    void OnAppOpenLoadedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnAppOpenLoadFailedEvent(const std::string& adUnitId,
                                  const platform::MediationError& error);
    void OnAppOpenDisplayFailedEvent(const std::string& adUnitId,
                                     const platform::MediationError& error,
                                     const platform::AdInfo& adInfo);
    void OnAppOpenPaidEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);

    /// Clears the app-open load-in-flight flag; the load's watchdog, the delayed call
    /// "resetAppOpenAdisbeingLoaded" kLoadWatchdogSeconds after each load made with the
    /// handlers attached.
    void resetAppOpenAdisbeingLoaded();
    /// The app-open ad on screen has closed, failed or been released: the screen is free.
    void EndAppOpenShow();

    /// The app-open handlers are attached to the SDK, so the close of a shown ad is heard.
    bool appOpenEventsRegistered = false;
    /// An app-open ad shown with its handlers attached; it holds AdConstants::resumeFromAds
    /// until its close or display failure.
    FullScreenShow appOpenShow;

  public:
    // --- Shared by the full-screen formats ---

    /// Seconds of scaled game time after which a load without an answer is given up, so that
    /// the next request loads again; a late answer is still handled as usual.
    static constexpr double kLoadWatchdogSeconds = 60.0;
    /// Seconds of real time that a full-screen show of ours may go without any notification
    /// before the lost-close guard takes it off: the screen and the sound are freed, so that a
    /// lost close never blocks the full-screen formats for the rest of the run. It decides no
    /// reward.
    static constexpr double kLostCloseSeconds = 600.0;

  private:
    /// The show of `format` has begun: marks it and starts the lost-close guard.
    void BeginFullScreenShow(platform::AdFormat format);
    /// The lost-close guard of show `serial` of `format`: releases it after kLostCloseSeconds of
    /// real time with no notification.
    engine::Task WatchForLostClose(platform::AdFormat format, std::uint64_t serial);
    /// The show record of a full-screen format.
    FullScreenShow& ShowOf(platform::AdFormat format);
    /// A show notification of `format` naming `info.showId` is for the show on screen; one that
    /// is also restarts its lost-close guard.
    bool IsShowOnScreen(platform::AdFormat format, const platform::AdInfo& info);
    /// Logs a show notification that is for no show of ours on screen; it changes nothing.
    static void LogIgnoredNotification(const std::string& what);

  private:
    /// The SDK-initialised notification: marks the SDK started and starts the formats in order.
    void OnSdkInitialized(const platform::MediationSdkConfiguration& configuration);
    /// StartAdController has run in this controller.
    bool adControllerStarted = false;
    /// Runs StartAdController after `seconds` of real time unless it has run by then.
    engine::Task AwaitAdStart(double seconds);

  protected:
    /// The creation step: registers the first controller (a later one destroys its own
    /// object), then declares consent to the SDK and counts the game session, for both.
    void Awake() override;
    /// Arms the bounded wait of the ad start-up (AwaitAdStart), for the registered controller.
    void Start() override;
    /// The tear-down: detaches the banner, interstitial and rewarded handlers from the SDK.
    /// The MREC and app-open handlers stay attached and do nothing once this is gone.
    void OnDestroy() override;

  private:
    // --- Decisions (AdControllerDecisions.cpp) ---

    /// Why a show of `format` would be refused now, from what its availability test reads
    /// (`ready`: the SDK's answer to the readiness query, none when the test ended before it).
    struct Refusal {
        AdReason reason = AdReason::kShown;
        double secondsLeft = 0.0;
        /// For Paced: what the format's pause counts from.
        PaceMark since = PaceMark::StartUp;
    };
    /// The reason a format whose SDK answered "not ready" has none loaded: the SDK not
    /// started, ads or the format switched off (`switchOn`), a load in flight, the last load
    /// failed for want of a network, or none loaded.
    Refusal NotReadyReason(platform::AdFormat format, bool adsOn, bool switchOn) const;
    /// Paced with the seconds left, when `now` is before `mark` plus `delaySeconds`; `since`
    /// is what set the mark.
    std::optional<Refusal> PacingRefusal(engine::DateTime mark, PaceMark since,
                                         double delaySeconds) const;
    /// Fires adDecisionMethod with the decision stamped with the clock, the frame and the
    /// level, and the reason in words.
    void Decide(platform::AdFormat format, AdOpportunity opportunity, const std::string& placement,
                AdVerdict verdict, Refusal refusal) const;
    /// The interstitial's availability test of IsInterstitialAdAvailable, with the reason when
    /// it fails; it asks the SDK exactly what that test asks.
    std::optional<Refusal> InterstitialRefusal() const;
    /// The same for the rewarded ad (IsRewardedAdAvailable).
    std::optional<Refusal> RewardedRefusal() const;
    /// The last load failure of each full-screen format, until the next fill.
    std::array<std::optional<platform::MediationErrorCode>, 5> lastLoadError{};
    void NoteLoadAnswer(platform::AdFormat format,
                        std::optional<platform::MediationErrorCode> error);
    /// The banner and the MREC view have been created.
    bool bannerCreated = false;
    bool mrecCreated = false;

    friend struct AdControllerProbe;

    void UpdateGameSound(bool status);
    void GaveReward();
    void CancelReward();
    void ShowNativeAlert();
    void OnAlertCompleteHandler(int buttonIndex);
    /// Forwards a revenue report to the analytics manager, when there is one. `adString` is
    /// the format label: "Banner", "Native", "Interstitial", "Rewarded" or "App_Open".
    void TrackAdRevenue(const std::string& adString, const platform::AdInfo& adInfo);
};

// NOTE: defined here, ahead of every user, so that it is initialised before any static of a file
// that includes this header reads it.
inline AdController::Statics AdController::statics_{};

}  // namespace ads
