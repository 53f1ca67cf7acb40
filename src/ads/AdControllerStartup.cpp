// Ad start-up and the routing of show, hide and load requests by ad kind.

#include "ads/AdController.h"

#include <charconv>
#include <string>

#include "adpolicy/AdConstants.h"
#include "adpolicy/DeviceSettingsManager.h"
#include "ads/AdsIds.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "platform/DeviceInfo.h"
#include "platform/PrefsStore.h"
#include "prompts/InappReviewManager.h"

namespace ads {
namespace {

/// 1 after the first launch ever; 0 (absent) only on the very first.
constexpr const char* kAppOpenSplashKey = "AppOpenSplash";

/// "5", "2.5": the shortest text of a number of seconds.
std::string SecondsText(double seconds) {
    // The shortest round-trip text of a double takes at most 24 characters, so 32 always suffice
    // and the conversion's error code needs no check. to_chars writes no terminating zero, hence
    // the string is built from the two pointers.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    return std::string(buffer, result.ptr);
}

}  // namespace

// --- Start-up ---------------------------------------------------------------------------------

void AdController::Start() {
    // A copy that removed itself at creation starts nothing.
    if (instance.Get() == this) {
        // Starts only the fallback timer; StartAdController may be called earlier from elsewhere,
        // and the timer then finds the start already done.
        StartSequence(AwaitAdStart(AdsIds::AdStartWaitSeconds()));
    }
}

// Resumes after real seconds, so a time scale of zero does not hold the ads back. Whichever comes
// first, this timer or another caller of StartAdController, performs the start.
engine::Task AdController::AwaitAdStart(double seconds) {
    co_await engine::WaitForSecondsRealtime{seconds};
    // StartAdController would turn a second call away by itself; the check here keeps the log from
    // announcing a local-policy start that did not happen.
    if (!adControllerStarted) {
        engine::Log::Info("Ad start-up: the remote configuration has not ended after " +
                          SecondsText(seconds) +
                          " seconds; the ads start with the local device policy");
        StartAdController();
    }
}

// Runs once per controller, in a fixed order: launch flag, screen sleep, review manager, device
// policy, then the SDK. The formats are not initialised here but in OnSdkInitialized, when the SDK
// reports back.
void AdController::StartAdController() {
    if (adControllerStarted) {
        engine::Log::Info("Ad start-up has already run in this launch; this call changes nothing");
        return;
    }
    // Set before any work, so a call made from within the steps below is turned away too. It also
    // stays set when the start ends early for want of an SDK service.
    adControllerStarted = true;

    engine::Services& services = engine().services();
    if (platform::PrefsStore* prefs = services.Get<platform::PrefsStore>()) {
        // Read before the write below, or each launch would look like a later one. First launch:
        // reads 0, so the splash flag becomes false and 1 is stored; second launch: reads 1, so
        // the flag becomes true. Without a preferences store the flag keeps the value it had.
        const int launchedBefore = prefs->GetInt(kAppOpenSplashKey, 0);
        // Reaches the file with the store's next save.
        prefs->SetInt(kAppOpenSplashKey, 1);
        showMaxOpenAdOnSplashSecondTime = launchedBefore != 0;
    }
    if (platform::DeviceInfo* device = services.Get<platform::DeviceInfo>()) {
        device->SetScreenSleepTimeout(platform::DeviceInfo::kNeverSleep);
    }

    // A component already on the game object is reused, so a second one is added only when there
    // is none.
    iapInstance = gameObject().GetComponent<prompts::InappReviewManager>();
    if (!iapInstance) {
        iapInstance = gameObject()
                          .AddComponent<prompts::InappReviewManager>()
                          .GetRef<prompts::InappReviewManager>();
    }

    // The device policy, before the SDK starts: it rewrites the ad switches and adDelay.
    if (engine::Ref<adpolicy::DeviceSettingsManager> policy =
            gameObject().GetComponent<adpolicy::DeviceSettingsManager>()) {
        policy->ApplyDeviceSettings();
    }

    platform::MediationSdk* sdk = services.Get<platform::MediationSdk>();
    if (!sdk) {
        return;
    }
    // Subscribed before InitializeSdk, so that an answer arriving at once still finds its handler.
    sdk->SubscribeSdkInitialized(
        platform::SdkInitializedHandler::Bind<&AdController::OnSdkInitialized>(this, Life()));
    sdk->SetSdkKey(AdsIds::SDKKey());
    sdk->InitializeSdk();
}

// The flag comes first because the load checks read it: IsRewardedAdReadyToLoad, for one, answers
// false until it is set, and InitializeRewardedAds would return without binding its events or
// loading.
void AdController::OnSdkInitialized(const platform::MediationSdkConfiguration& /*configuration*/) {
    isSdkInitialized = true;
    engine::Log::Info("MAX SDK Initialized");
    InitializeBannerAds();
    // A banner requested before the SDK was ready is served now, after InitializeBannerAds, under
    // the opportunity it was first asked with. The flag is cleared before the call, so whatever
    // the call sets in it is kept.
    if (isBannerShowAwaitingSdk) {
        isBannerShowAwaitingSdk = false;
        // Routed again, so the ads switch decides as for a request made now.
        ShowBannerAd(BannerAdTypes::BANNER, false, bannerShowAwaitingOpportunity);
    }
    InitializeMRecAds();
    // From the second launch on the app-open ad is asked for first, so that it can come up over
    // the splash scene; on the first launch it comes last.
    if (showMaxOpenAdOnSplashSecondTime) {
        InitializeAppOpenAds();
    }
    InitializeInterstitialAds();
    InitializeRewardedAds();
    // Complement of the check above: exactly one of the two branches runs, so the app-open ad is
    // initialised once per call.
    if (!showMaxOpenAdOnSplashSecondTime) {
        InitializeAppOpenAds();
    }
    // Fired last, so listeners find the initialisation of each format already called.
    maxSdkInitializationAddition.Fire();
}

// --- Views ------------------------------------------------------------------------------------

void AdController::ShowBannerAd(BannerAdTypes type, bool IsFirstCall) {
    ShowBannerAd(type, IsFirstCall, AdOpportunity::Request);
}

void AdController::ShowBannerAd(BannerAdTypes type, bool /*IsFirstCall*/,
                                AdOpportunity opportunity) {
    // With ads removed, a refusal is recorded here because the show methods are never reached.
    // NATIVE is recorded as MRec, BANNER and ADAPTIVE as Banner; IDLE_NATIVE has no view behind it
    // and leaves no record.
    if (!adpolicy::AdConstants::shouldDisplayAds()) {
        if (type != BannerAdTypes::IDLE_NATIVE) {
            Decide(type == BannerAdTypes::NATIVE ? platform::AdFormat::MRec
                                                 : platform::AdFormat::Banner,
                   opportunity, {}, AdVerdict::Refused, {AdReason::AdsRemoved});
        }
        return;
    }
    switch (type) {
        case BannerAdTypes::BANNER:
        case BannerAdTypes::ADAPTIVE:
            ShowBanner(opportunity);
            break;
        case BannerAdTypes::NATIVE:
            ShowMRec(opportunity);
            break;
        case BannerAdTypes::IDLE_NATIVE:
            break;
    }
}

// Not tied to the ads switch, unlike the show: a view that was up when the user removed ads can
// still be hidden.
void AdController::HideBannerAd(BannerAdTypes type) {
    switch (type) {
        case BannerAdTypes::BANNER:
        case BannerAdTypes::ADAPTIVE:
            HideBanner();
            break;
        case BannerAdTypes::NATIVE:
            HideMRec();
            break;
        case BannerAdTypes::IDLE_NATIVE:
            break;
    }
}

void AdController::DestroyBannerAd(BannerAdTypes type) {
    // The same path as a hide, so IDLE_NATIVE does nothing here either.
    HideBannerAd(type);
}

// --- Full-screen formats ----------------------------------------------------------------------

void AdController::LoadAd(AdType type) {
    switch (type) {
        case AdType::STATIC:
        case AdType::INTERSTITIAL:
            // The user's ads switch stops interstitial loads only. Rewarded loads skip it and rely
            // on the checks in LoadRewardedAd.
            if (adpolicy::AdConstants::shouldDisplayAds()) {
                LoadInterstitial();
            }
            break;
        case AdType::REWARDED:
        case AdType::REWARDED_INTERSTITIAL:
            LoadRewardedAd();
            break;
        default:
            break;
    }
}

void AdController::ShowAd(AdType type, const std::string& adPlacement) {
    // Without a named opportunity both rewarded kinds count as RewardedRequest, and the other
    // kinds as Request.
    const bool rewarded = type == AdType::REWARDED || type == AdType::REWARDED_INTERSTITIAL;
    ShowAd(type, adPlacement, rewarded ? AdOpportunity::RewardedRequest : AdOpportunity::Request);
}

void AdController::ShowAd(AdType type, const std::string& adPlacement, AdOpportunity opportunity) {
    switch (type) {
        case AdType::STATIC:
        case AdType::INTERSTITIAL:
            if (adpolicy::AdConstants::shouldDisplayAds()) {
                ShowInterstitial(adPlacement, opportunity);
            } else {
                // ShowInterstitial is not reached in this case, so the refusal is recorded here to
                // keep the opportunity in the decision records.
                Decide(platform::AdFormat::Interstitial, opportunity, adPlacement,
                       AdVerdict::Refused, {AdReason::AdsRemoved});
            }
            break;
        case AdType::REWARDED:
        case AdType::REWARDED_INTERSTITIAL:
            // Called even with ads removed; ShowRewardedAd records its own decision, shown or
            // refused.
            ShowRewardedAd(adPlacement, opportunity);
            break;
        default:
            // Other kinds are ignored and leave no decision record.
            break;
    }
}

// --- The rate-prompt hook ---------------------------------------------------------------------

void AdController::PromptRateMenu(bool /*ratePopUp*/) {
    if (!adpolicy::AdConstants::shouldDisplayRateMenu()) {
        return;
    }
    // The MRec is hidden before the listeners run, so it is not left over whatever they open.
    // Nothing here shows it again.
    HideMRec();
    reviewDialogMethod.Fire();
}

// --- Tear-down --------------------------------------------------------------------------------

void AdController::OnDestroy() {
    unregisterBannerEvents();
    unregisterInterstitialEvents();
    // With an SDK service present this also clears rewardedEventsRegistered, after which
    // ShowRewardedAd refuses with HandlersDetached.
    unregisterRewardedEvents();
}

}  // namespace ads
