#pragma once

#include <string>

namespace adpolicy {

/// Which rule of the device policy last wrote each ad switch of AdConstants, in words ("low-end
/// set, after Android OS 8.0: low system memory"), so that a format found switched off can say
/// why. Empty for a switch no policy rule has written. Written by DeviceSettingsManager as it
/// copies a policy set into the switches; reset with AdConstants::ResetToInitialValues. Main
/// thread only, like the switches.
struct AdSwitchRules {
    std::string showBannerAd;
    std::string showAdaptiveBannerAd;
    std::string showNativeBannerAd;
    std::string showStaticAd;
    std::string showInterstitialAd;
    std::string showRewardedAd;
    std::string showRewardedInterstitialAd;
    std::string showApplovinAppOpen;
    std::string showAdmobAppOpen;
    std::string adDelay;

    /// The process's record.
    static AdSwitchRules& Current();
    /// Every entry empty again.
    static void Reset();
};

}  // namespace adpolicy
