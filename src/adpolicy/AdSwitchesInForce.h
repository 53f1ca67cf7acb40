#pragma once

#include <string>

namespace adpolicy {

/// The ad switches of AdConstants that the policy sets write, with the two classification
/// flags, as one value: taken before and after a step it tells whether the step changed them,
/// and it is written as one log text.
struct AdSwitchesInForce {
    bool isLowEndDevice = false;
    bool limitAds = false;
    bool showBannerAd = false;
    bool showAdaptiveBannerAd = false;
    bool showNativeBannerAd = false;
    bool showStaticAd = false;
    bool showInterstitialAd = false;
    bool showRewardedAd = false;
    bool showRewardedInterstitialAd = false;
    bool showApplovinAppOpen = false;
    bool showAdmobAppOpen = false;
    int adDelay = 0;

    /// The values of AdConstants now.
    static AdSwitchesInForce Now();

    bool operator==(const AdSwitchesInForce&) const = default;

    /// "isLowEndDevice True, limitAds False, showBannerAd True, ..., adDelay 30", in the order
    /// of the fields.
    std::string Text() const;
};

}  // namespace adpolicy
