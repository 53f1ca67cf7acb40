/*
 * Turns the reason, verdict and opportunity of an ad decision into fixed text codes for reports
 * and checks. The three overloads share one pattern: a switch over the enum with a fallback after
 * it. They return string literals, which live as long as the program, so callers may keep the
 * pointers and must not free them.
 */
#include "ads/AdDecision.h"

namespace ads {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new reason without a code.
const char* ToCode(AdReason reason) {
    switch (reason) {
        case AdReason::kShown:
            // The same text as the code of AdVerdict::Shown, so a code alone does not tell which
            // of the two fields it came from.
            return "shown";
        case AdReason::AdsRemoved:
            return "ads_removed";
        case AdReason::SwitchedOff:
            return "switched_off";
        case AdReason::RemoteSwitchOff:
            return "remote_switch_off";
        case AdReason::SdkNotInitialised:
            return "sdk_not_initialised";
        case AdReason::NoAdUnit:
            return "no_ad_unit";
        case AdReason::NoSdk:
            return "no_sdk";
        case AdReason::NotLoaded:
            return "not_loaded";
        case AdReason::LoadInFlight:
            return "load_in_flight";
        case AdReason::NoNetwork:
            return "no_network";
        case AdReason::Paced:
            return "paced";
        case AdReason::AnotherFullScreenAd:
            return "another_full_screen_ad";
        case AdReason::AlreadyShowing:
            return "already_showing";
        case AdReason::JustAfterFullScreenAd:
            return "just_after_full_screen_ad";
        case AdReason::HandlersDetached:
            return "handlers_detached";
        case AdReason::NoView:
            return "no_view";
        case AdReason::AwaitingSdk:
            return "awaiting_sdk";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

const char* ToCode(AdVerdict verdict) {
    switch (verdict) {
        case AdVerdict::Shown:
            return "shown";
        case AdVerdict::Refused:
            return "refused";
        case AdVerdict::Deferred:
            return "deferred";
    }
    // Keeps the result non-null for a value that matches no verdict.
    return "unknown";
}

const char* ToCode(AdOpportunity opportunity) {
    switch (opportunity) {
        case AdOpportunity::LevelBreak:
            return "level_break";
        case AdOpportunity::MenuBanner:
            return "menu_banner";
        case AdOpportunity::Resume:
            return "resume";
        case AdOpportunity::Splash:
            return "splash";
        case AdOpportunity::RewardedRequest:
            // Also what ShowAd passes for both rewarded kinds when its caller names no
            // opportunity; "request" below is the counterpart for the other kinds.
            return "rewarded_request";
        case AdOpportunity::TestPanel:
            return "test_panel";
        case AdOpportunity::BannerFirstLoad:
            return "banner_first_load";
        case AdOpportunity::Request:
            return "request";
    }
    return "unknown";
}

}  // namespace ads
