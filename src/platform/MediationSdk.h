#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Delegate.h"

// The ad-mediation SDK: one service that loads and shows banner, MREC, interstitial, rewarded
// and app-open ads from many ad networks, addressed by ad unit identifier.
//
// Threads: every call is made on the main thread, and every notification (SDK initialised, the
// per-format events) is delivered on the main thread: the backend posts them there. A
// notification never arrives inside the call that caused it; a load answers later.
//
// What it does not do: it does not retry, pace or queue requests (the ad controller decides
// when to load and show), it persists nothing, and it never unsubscribes anyone by itself.
// Notifications go to every subscriber of the format and event, whatever ad unit they name;
// the handler reads the ad unit from its first argument.

namespace platform {

/// Where a banner or MREC view sits on the screen. The first anchor is the zero value.
enum class BannerPosition {
    TopLeft = 0,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};

/// The five ad formats. Banner and MRec are views that stay on screen; the others are
/// full-screen ads.
enum class AdFormat { Banner, MRec, Interstitial, Rewarded, AppOpen };

/// The notifications that carry an ad-info record and nothing else. The views (Banner, MRec)
/// report Loaded, Clicked and RevenuePaid; the full-screen formats report all five.
enum class AdInfoEvent { Loaded, Displayed, Clicked, Hidden, RevenuePaid };

/// Why a load or a show failed.
enum class MediationErrorCode {
    Unspecified = 0,
    NoFill = 1,
    AdLoadFailed = 2,
    AdDisplayFailed = 3,
    NetworkError = 4,
    NetworkTimeout = 5,
    NoNetwork = 6,
    AdAlreadyShowing = 7,
    AdNotReady = 8,
    InvalidAdUnit = 9,
    SdkNotInitialized = 10,
};

/// The enumerator's name ("NoFill"); the ad log lines print error codes this way.
const char* ToString(MediationErrorCode code);
const char* ToString(BannerPosition position);
/// The enumerator's name ("Interstitial"). The backends also use it as `AdInfo::format`.
const char* ToString(AdFormat format);
const char* ToString(AdInfoEvent event);

/// An opaque colour, each channel 0..1.
struct AdColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
    friend bool operator==(const AdColor&, const AdColor&) = default;
};

/// What the SDK tells about one ad (a loaded ad, a shown ad, a paid impression).
struct AdInfo {
    std::string adUnitIdentifier;
    /// The format's label as the SDK reports it (see ToString(AdFormat)).
    std::string format;
    /// The ad network that served the ad.
    std::string networkName;
    /// The placement name given to the show call; empty when none was given.
    std::string placement;
    /// Revenue of this impression in US dollars; 0 when unknown. May be tiny (1e-5).
    double revenue = 0.0;
    /// How the network knows the revenue: "exact", "estimated", "publisher_defined" (the
    /// price the publisher set for the network) or "undefined"; empty when not reported.
    std::string revenuePrecision;
    /// The show this notification is for: a number the network gives each show call and
    /// repeats in every notification of that show (displayed, clicked, revenue, reward, hidden,
    /// display failed). 0 when the network names no show (loads, views).
    std::uint64_t showId = 0;
    friend bool operator==(const AdInfo&, const AdInfo&) = default;
};

/// A failed load or show.
struct MediationError {
    MediationErrorCode code = MediationErrorCode::Unspecified;
    std::string message;
    friend bool operator==(const MediationError&, const MediationError&) = default;
};

/// The reward a rewarded ad offers; the game decides its own reward and does not read it.
struct AdReward {
    std::string label;
    int amount = 0;
    friend bool operator==(const AdReward&, const AdReward&) = default;
};

/// What the SDK reports when initialisation has completed. Nothing in the game reads it.
struct MediationSdkConfiguration {
    /// Two-letter country code of the user, as far as the SDK knows; may be empty.
    std::string countryCode;
    bool isTestMode = false;
    friend bool operator==(const MediationSdkConfiguration&,
                           const MediationSdkConfiguration&) = default;
};

/// (ad unit, ad info).
using AdInfoHandler = engine::Delegate<void(const std::string&, const AdInfo&)>;
/// (ad unit, error).
using AdLoadFailedHandler = engine::Delegate<void(const std::string&, const MediationError&)>;
/// (ad unit, error, the ad that failed to show).
using AdDisplayFailedHandler =
    engine::Delegate<void(const std::string&, const MediationError&, const AdInfo&)>;
/// (ad unit, reward, ad info).
using AdRewardHandler = engine::Delegate<void(const std::string&, const AdReward&, const AdInfo&)>;
using SdkInitializedHandler = engine::Delegate<void(const MediationSdkConfiguration&)>;

class MediationSdk {
  public:
    virtual ~MediationSdk() = default;

    // --- Consent and start-up --------------------------------------------------------------

    /// Declared before InitializeSdk.
    virtual void SetHasUserConsent(bool hasConsent) = 0;
    /// Declared before InitializeSdk.
    virtual void SetDoNotSell(bool doNotSell) = 0;
    /// The account's SDK key, before InitializeSdk. NOTE: a build setting; never logged.
    virtual void SetSdkKey(const std::string& sdkKey) = 0;
    /// Starts the SDK with no list of ad units and returns at once. Completion comes once,
    /// later, through the SDK-initialised notification. Until then nothing loads.
    virtual void InitializeSdk() = 0;

    // --- Notifications ---------------------------------------------------------------------
    //
    // Subscribers of one notification are called in subscription order. Subscribing the same
    // delegate twice calls it twice; Unsubscribe removes one registration, and a delegate that
    // is not subscribed changes nothing. A handler may subscribe or unsubscribe during a
    // notification: the change applies from the next notification. A delegate bound to a
    // destroyed component stays in the list but does nothing.

    /// Delivered once, when initialisation completes; a later subscriber is not called.
    virtual void SubscribeSdkInitialized(const SdkInitializedHandler& handler) = 0;
    virtual void UnsubscribeSdkInitialized(const SdkInitializedHandler& handler) = 0;

    /// Loaded, displayed, clicked, hidden (the full-screen ad closed) or revenue paid.
    virtual void SubscribeAdInfoEvent(AdFormat format, AdInfoEvent event,
                                      const AdInfoHandler& handler) = 0;
    virtual void UnsubscribeAdInfoEvent(AdFormat format, AdInfoEvent event,
                                        const AdInfoHandler& handler) = 0;

    /// The answer to a load (or, for the views, to a refresh) that found no ad.
    virtual void SubscribeLoadFailed(AdFormat format, const AdLoadFailedHandler& handler) = 0;
    virtual void UnsubscribeLoadFailed(AdFormat format, const AdLoadFailedHandler& handler) = 0;

    /// A full-screen ad that was asked to show and could not. The views never report it.
    virtual void SubscribeDisplayFailed(AdFormat format, const AdDisplayFailedHandler& handler) = 0;
    virtual void UnsubscribeDisplayFailed(AdFormat format,
                                          const AdDisplayFailedHandler& handler) = 0;

    /// Rewarded ads only: the user has earned the reward of the ad on screen. It normally
    /// comes before the hidden notification of the same ad, but may come after it.
    virtual void SubscribeRewardReceived(const AdRewardHandler& handler) = 0;
    virtual void UnsubscribeRewardReceived(const AdRewardHandler& handler) = 0;

    // --- Banner ----------------------------------------------------------------------------

    /// Width in pixels of the banner about to be created; set before CreateBanner.
    virtual void SetBannerWidth(const std::string& adUnit, float widthPixels) = 0;
    /// Creates the banner view at `position`, hidden. From then on it loads and refreshes by
    /// itself and reports each result through the loaded or load-failed notification.
    virtual void CreateBanner(const std::string& adUnit, BannerPosition position) = 0;
    /// A network-specific setting of the banner, e.g. "adaptive_banner" = "true".
    virtual void SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                         const std::string& value) = 0;
    virtual void SetBannerBackgroundColor(const std::string& adUnit, const AdColor& color) = 0;
    /// A new load, answered later by one loaded or load-failed notification.
    virtual void LoadBanner(const std::string& adUnit) = 0;
    /// Visibility only; showing a banner that was never created does nothing.
    virtual void ShowBanner(const std::string& adUnit) = 0;
    virtual void HideBanner(const std::string& adUnit) = 0;

    // --- MREC (medium rectangle view) -------------------------------------------------------

    /// Creates the view at `position`, hidden; it loads and refreshes by itself.
    virtual void CreateMRec(const std::string& adUnit, BannerPosition position) = 0;
    virtual void ShowMRec(const std::string& adUnit) = 0;
    virtual void HideMRec(const std::string& adUnit) = 0;

    // --- Full-screen formats ---------------------------------------------------------------
    //
    // Load: answered later by exactly one loaded or load-failed notification (a lost answer
    // is possible for rewarded ads on real networks; the controller guards it).
    // Is...Ready: true when a loaded ad can be shown now.
    // Show: the ad covers the game; later one hidden or display-failed notification. A
    // placement or custom data of none is not sent to the networks.

    virtual void LoadInterstitial(const std::string& adUnit) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnit) = 0;
    virtual void ShowInterstitial(const std::string& adUnit,
                                  const std::optional<std::string>& placement,
                                  const std::optional<std::string>& customData) = 0;

    virtual void LoadRewardedAd(const std::string& adUnit) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnit) = 0;
    virtual void ShowRewardedAd(const std::string& adUnit,
                                const std::optional<std::string>& placement,
                                const std::optional<std::string>& customData) = 0;

    virtual void LoadAppOpenAd(const std::string& adUnit) = 0;
    virtual bool IsAppOpenAdReady(const std::string& adUnit) = 0;
    virtual void ShowAppOpenAd(const std::string& adUnit,
                               const std::optional<std::string>& placement,
                               const std::optional<std::string>& customData) = 0;
};

}  // namespace platform
