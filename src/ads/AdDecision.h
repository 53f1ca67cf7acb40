#pragma once

#include <cstdint>
#include <string>

#include "platform/MediationSdk.h"

namespace ads {

/// What gave the ad controller a chance to put an ad before the player.
enum class AdOpportunity {
    /// The level-complete ad break's interstitial.
    LevelBreak,
    /// The menu's banner.
    MenuBanner,
    /// The app coming back to the foreground (the app-open ad).
    Resume,
    /// The first app-open load of a later launch completing over the splash scene.
    Splash,
    /// A rewarded ad the player asked for.
    RewardedRequest,
    /// A button of the developer's ad test panel.
    TestPanel,
    /// The banner's own first load, when it is set to show on creation.
    BannerFirstLoad,
    /// A show request that named no opportunity.
    Request,
};

/// What the controller decided.
enum class AdVerdict {
    /// It asked the SDK to put the ad up.
    Shown,
    /// It asked for nothing; `AdDecision::reason` says why.
    Refused,
    /// It keeps the request and decides it later (a banner asked for before the SDK is ready);
    /// the later decision is a record of its own.
    Deferred,
};

/// Why an ad was not shown, or kShown when it was. The codes (ToCode) are stable: reports and
/// checks key on them, the words (AdDecision::reasonText) are for people.
enum class AdReason {
    kShown,
    /// The user's ads switch is off (ADS_KEY, "remove ads").
    AdsRemoved,
    /// The format's ad switch is off; AdDecision::rule names the device-policy rule that set it.
    SwitchedOff,
    /// A remote value switches the opportunity off (openAdEnabled for the app-open ad).
    RemoteSwitchOff,
    /// The mediation SDK has not reported its initialisation.
    SdkNotInitialised,
    /// The build settings give the format no ad unit.
    NoAdUnit,
    /// No mediation SDK service is registered.
    NoSdk,
    /// No ad is loaded and none is being loaded (a retry may be waiting).
    NotLoaded,
    /// No ad is loaded yet: a load is in flight.
    LoadInFlight,
    /// No ad is loaded: the last load failed for want of a network.
    NoNetwork,
    /// The format's pause since its pacing mark has not passed; AdDecision::secondsLeft says
    /// how much of it is left.
    Paced,
    /// Another full-screen ad is on screen.
    AnotherFullScreenAd,
    /// This format's own ad is on screen already (the same request again).
    AlreadyShowing,
    /// A full-screen ad has just been on screen: the app-open ad skips this one resume.
    JustAfterFullScreenAd,
    /// The format's notifications are not attached, so nothing would hear its close.
    HandlersDetached,
    /// The view was never created this run: its switch or the user's ads were off when the SDK
    /// started, and are on now.
    NoView,
    /// The request is kept until the SDK is ready.
    AwaitingSdk,
};

/// The stable code of `reason`: "shown", "ads_removed", "switched_off", "paced", ...
const char* ToCode(AdReason reason);
/// "shown", "refused" or "deferred".
const char* ToCode(AdVerdict verdict);
/// "level_break", "menu_banner", "resume", "splash", "rewarded_request", "test_panel",
/// "banner_first_load", "request".
const char* ToCode(AdOpportunity opportunity);

/// One ad opportunity and what the ad controller decided at it, stated by the controller where
/// it decides. A plain record; see AdController::SubscribeAdDecisionMethod.
struct AdDecision {
    /// Scaled game seconds and real seconds of the engine's clock at the decision.
    double gameSeconds = 0.0;
    double realSeconds = 0.0;
    /// The engine's frame count at the decision.
    std::int64_t frame = 0;
    /// The level being played (the one just completed, at a level break): the saved level
    /// count plus one; 0 without a preferences store.
    int level = 0;
    platform::AdFormat format = platform::AdFormat::Interstitial;
    AdOpportunity opportunity = AdOpportunity::Request;
    /// The placement handed to the SDK; empty for the views, which take none.
    std::string placement;
    AdVerdict verdict = AdVerdict::Shown;
    AdReason reason = AdReason::kShown;
    /// The reason in words: "paced: 12.50 s left of the interstitials' 30 s pause, counted from the
    /// last one's close".
    std::string reasonText;
    /// For SwitchedOff: the rule that set the switch ("low-end set, after Android OS 8.0: low
    /// system memory"); empty otherwise.
    std::string rule;
    /// For Paced: seconds of the pause left; 0 otherwise.
    double secondsLeft = 0.0;
};

}  // namespace ads
