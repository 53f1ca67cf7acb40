/*
 * Names the mediation SDK's error codes, banner positions, ad formats and ad events for printing.
 * The overload is chosen by the enum type of the argument, and the result is a string literal,
 * valid for the whole run and not to be freed. Nothing is stored or allocated, so calls can come
 * in any order. The error overload differs from the others in what it returns for a number it does
 * not know.
 */
#include "platform/MediationSdk.h"

namespace platform {

// Each switch lists every enumerator without a default, so -Wswitch flags a new one here.

const char* ToString(MediationErrorCode code) {
    switch (code) {
        // Code 0 and an unknown number such as 11 both print "Unspecified", so the text alone
        // cannot tell them apart.
        case MediationErrorCode::Unspecified:
            return "Unspecified";
        case MediationErrorCode::NoFill:
            return "NoFill";
        case MediationErrorCode::AdLoadFailed:
            return "AdLoadFailed";
        case MediationErrorCode::AdDisplayFailed:
            return "AdDisplayFailed";
        case MediationErrorCode::NetworkError:
            return "NetworkError";
        case MediationErrorCode::NetworkTimeout:
            return "NetworkTimeout";
        case MediationErrorCode::NoNetwork:
            return "NoNetwork";
        case MediationErrorCode::AdAlreadyShowing:
            return "AdAlreadyShowing";
        case MediationErrorCode::AdNotReady:
            return "AdNotReady";
        case MediationErrorCode::InvalidAdUnit:
            return "InvalidAdUnit";
        case MediationErrorCode::SdkNotInitialized:
            return "SdkNotInitialized";
    }
    // A value cast from an integer outside the enumeration.
    return "Unspecified";
}

// Positions count up from TopLeft at 0, so 4 prints "CenterLeft" and 9, one past BottomRight,
// prints "?".
const char* ToString(BannerPosition position) {
    switch (position) {
        case BannerPosition::TopLeft:
            return "TopLeft";
        case BannerPosition::TopCenter:
            return "TopCenter";
        case BannerPosition::TopRight:
            return "TopRight";
        case BannerPosition::Centered:
            return "Centered";
        case BannerPosition::CenterLeft:
            return "CenterLeft";
        case BannerPosition::CenterRight:
            return "CenterRight";
        case BannerPosition::BottomLeft:
            return "BottomLeft";
        case BannerPosition::BottomCenter:
            return "BottomCenter";
        case BannerPosition::BottomRight:
            return "BottomRight";
    }
    return "?";
}

// Backends also put this text in AdInfo::format, so a changed spelling here changes that field
// too.
const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "Banner";
        case AdFormat::MRec:
            return "MRec";
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Rewarded:
            return "Rewarded";
        case AdFormat::AppOpen:
            return "AppOpen";
    }
    return "?";
}

const char* ToString(AdInfoEvent event) {
    switch (event) {
        case AdInfoEvent::Loaded:
            return "Loaded";
        case AdInfoEvent::Displayed:
            return "Displayed";
        case AdInfoEvent::Clicked:
            return "Clicked";
        case AdInfoEvent::Hidden:
            return "Hidden";
        case AdInfoEvent::RevenuePaid:
            return "RevenuePaid";
    }
    // The events run from 0 to 4, so a cast 5 gives "?".
    return "?";
}

}  // namespace platform
