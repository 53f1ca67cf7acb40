// The controller's state as one record, for the tools that look at the layer from outside.

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "engine/Engine.h"

namespace ads {

// Builds a fresh record by value at each call and changes nothing in the controller, so a caller
// holds a snapshot that does not follow later changes.
AdLayerState AdController::LayerState() const {
    using platform::AdFormat;
    AdLayerState s;
    s.gameSeconds = engine().time().time();
    s.sdkInitialized = isSdkInitialized;
    // One flag for the whole screen, not per format: ShowRewardedAd sets it and EndRewardedShow
    // clears it.
    s.screenTaken = adpolicy::AdConstants::resumeFromAds;
    s.adWasShowing = adpolicy::AdConstants::IsAdWasShowing;
    s.interstitialDelaySeconds = adpolicy::AdConstants::adDelay;
    s.rewardedDelaySeconds = adpolicy::AdConstants::AdDelayReward;

    AdLayerState::Format& banner = s.of(AdFormat::Banner);
    banner.loadInFlight = isBannerAdisbeingLoaded;
    banner.showing = isBannerAdShowing;
    banner.retryAttempt = bannerRetryAttempt;
    // Delayed calls are looked up by name, so the text must match the one given to Invoke.
    banner.retryDue = InvokeDue("LoadBanner");

    AdLayerState::Format& mrec = s.of(AdFormat::MRec);
    mrec.loadInFlight = isMRECBannerAdisbeingLoaded;
    mrec.showing = isMRECBannerAdShowing;
    // No retryDue is filled in for the MRec; the field keeps the record's default.
    mrec.retryAttempt = mRecRetryAttempt;

    struct FullScreen {
        AdFormat format;
        bool inFlight;
        // A reference, not a copy; the table lives only within this call, so it cannot outlast the
        // controller's member.
        const FullScreenShow& show;
        std::int32_t retry;
        /// The delayed call that retries the load.
        const char* retryCall;
        engine::DateTime mark;
    };
    // One row per full-screen format. The retry names differ in form: a failed rewarded load
    // schedules "LoadRewardedAd", which is the name looked up here.
    const FullScreen fullScreen[] = {
        {AdFormat::Interstitial, isInterstitialAdisbeingLoaded, interstitialShow,
         interstitialRetryAttempt, "LoadInterstitial", currentTime_Interstitial},
        {AdFormat::Rewarded, isRewardedAdisbeingLoaded, rewardedShow, rewardedRetryAttempt,
         "LoadRewardedAd", currentTime_Rewarded},
        {AdFormat::AppOpen, isAppOpenAdisbeingLoaded, appOpenShow, appOpenRetryAttempt,
         "reloadAppOpen", currentTime_AppOpenAd},
    };
    for (const FullScreen& f : fullScreen) {
        // Must stay a reference: the assignments below write into the record being returned.
        AdLayerState::Format& out = s.of(f.format);
        out.loadInFlight = f.inFlight;
        out.showing = f.show.showing();
        out.showSerial = f.show.serial();
        out.lastReport = f.show.lastReport();
        out.retryAttempt = f.retry;
        out.retryDue = InvokeDue(f.retryCall);
        out.pacingMark = f.mark;
    }
    return s;
}

}  // namespace ads
