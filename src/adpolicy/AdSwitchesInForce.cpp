#include "adpolicy/AdSwitchesInForce.h"

#include "adpolicy/AdConstants.h"

namespace adpolicy {

AdSwitchesInForce AdSwitchesInForce::Now() {
    AdSwitchesInForce now;
    now.isLowEndDevice = AdConstants::isLowEndDevice;
    now.limitAds = AdConstants::limitAds;
    now.showBannerAd = AdConstants::showBannerAd;
    now.showAdaptiveBannerAd = AdConstants::showAdaptiveBannerAd;
    now.showNativeBannerAd = AdConstants::showNativeBannerAd;
    now.showStaticAd = AdConstants::showStaticAd;
    now.showInterstitialAd = AdConstants::showInterstitialAd;
    now.showRewardedAd = AdConstants::showRewardedAd;
    now.showRewardedInterstitialAd = AdConstants::showRewardedInterstitialAd;
    now.showApplovinAppOpen = AdConstants::showApplovinAppOpen;
    now.showAdmobAppOpen = AdConstants::showAdmobAppOpen;
    now.adDelay = AdConstants::adDelay;
    return now;
}

std::string AdSwitchesInForce::Text() const {
    const auto flag = [](const char* name, bool value) {
        return std::string(name) + (value ? " True, " : " False, ");
    };
    return flag("isLowEndDevice", isLowEndDevice) + flag("limitAds", limitAds) +
           flag("showBannerAd", showBannerAd) + flag("showAdaptiveBannerAd", showAdaptiveBannerAd) +
           flag("showNativeBannerAd", showNativeBannerAd) + flag("showStaticAd", showStaticAd) +
           flag("showInterstitialAd", showInterstitialAd) + flag("showRewardedAd", showRewardedAd) +
           flag("showRewardedInterstitialAd", showRewardedInterstitialAd) +
           flag("showApplovinAppOpen", showApplovinAppOpen) +
           flag("showAdmobAppOpen", showAdmobAppOpen) + "adDelay " + std::to_string(adDelay);
}

}  // namespace adpolicy
