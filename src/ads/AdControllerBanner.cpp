// Banner and MREC views.

#include "ads/AdController.h"
#include "ads/AdsIds.h"
#include "ads/SdkEventBinding.h"

#include <cstdint>
#include <limits>
#include <string>

#include "adpolicy/AdConstants.h"
#include "analytics/QZAnalysisManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/DeviceInfo.h"

namespace ads {
namespace {

/// The banner width in pixels unless the banner takes the full screen width.
constexpr float kStandardBannerWidth = 320.0f;
// The fourth component is the alpha: 1.0 makes the backing fully opaque, so the game does not show
// through around a creative narrower than the view.
constexpr platform::AdColor kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace

// --- Readiness ---------------------------------------------------------------------------------

bool AdController::IsBannerAdReadyToLoad() const {
    // A load in flight does not count against this check, which is its one difference from
    // IsBannerAdAvailable. InitializeBannerAds uses it as its gate, before any handler is bound.
    return !AdsIds::BannerAdUnitId().empty() && adpolicy::AdConstants::shouldDisplayAds() &&
           adpolicy::AdConstants::showBannerAd && isSdkInitialized;
}

// Adds "no load in flight" to the conditions for loading. LoadBanner and ShowBanner both raise
// that flag, and the loaded and failed handlers lower it, so the answer is false between a request
// and its report.
bool AdController::IsBannerAdAvailable() const {
    return !AdsIds::BannerAdUnitId().empty() && adpolicy::AdConstants::shouldDisplayAds() &&
           adpolicy::AdConstants::showBannerAd && !isBannerAdisbeingLoaded && isSdkInitialized;
}

// The MREC view follows showNativeBannerAd, not showBannerAd, so the two kinds of view can be
// switched separately.
bool AdController::IsMRecBannerAdReadToLoad() const {
    return !AdsIds::MRECBannerAdUnitId().empty() && adpolicy::AdConstants::shouldDisplayAds() &&
           adpolicy::AdConstants::showNativeBannerAd && isSdkInitialized;
}

bool AdController::IsMRecBannerAdAvailable() const {
    return !AdsIds::MRECBannerAdUnitId().empty() && adpolicy::AdConstants::shouldDisplayAds() &&
           adpolicy::AdConstants::showNativeBannerAd && !isMRECBannerAdisbeingLoaded &&
           isSdkInitialized;
}

// --- Banner -----------------------------------------------------------------------------------

void AdController::InitializeBannerAds() {
    // Leaving here keeps bannerCreated false, and a later ShowBanner is then recorded as refused,
    // with the reason worked out at that moment.
    if (!IsBannerAdReadyToLoad()) {
        return;
    }
    engine::Log::Info("-------- Initializing Banner ad --------");
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        return;
    }
    // The handlers go on before the view is created and loaded, so that its first report already
    // finds a listener.
    BindBannerEvents(SdkEventBinding(*sdk, true));

    const std::string adUnit = AdsIds::BannerAdUnitId();
    // A smart banner takes the screen width: 1080 pixels gives 1080.0f. Otherwise the width is
    // 320.0f and the device info service is not asked for at all.
    const float width =
        isSmartBanner
            ? static_cast<float>(engine().services().Require<platform::DeviceInfo>().ScreenWidth())
            : kStandardBannerWidth;
    sdk->SetBannerWidth(adUnit, width);
    isBannerAdShowing = false;
    sdk->CreateBanner(adUnit, bannerPosition);
    // ShowBanner reads this to choose between Shown and Refused. HideBanner leaves it set, because
    // a hidden view still exists and can be shown again.
    bannerCreated = true;
    // The parameter and the background colour are set by ad unit after the view is created and
    // before the first load is requested below.
    if (isAdaptiveBanner) {
        sdk->SetBannerExtraParameter(adUnit, "adaptive_banner", "true");
    }
    if (shouldHaveBannerBg) {
        sdk->SetBannerBackgroundColor(adUnit, kOpaqueBlack);
    }
    // The same flag is read again in OnBannerAdLoadedEvent, which puts the banner up once this
    // load succeeds. With the flag off, nothing is loaded from here.
    if (showBannerOnIntialization) {
        LoadBanner();
    }
}

// Also runs as the delayed retry that OnBannerAdFailedEvent schedules under the string
// "LoadBanner"; a rename has to cover that string in both its CancelInvoke and its Invoke.
void AdController::LoadBanner() {
    engine::Log::Info("-------- Loading Banner ad --------");
    // Raised before the SDK call, so that a report arriving during the call lowers the flag last
    // and is not overwritten.
    isBannerAdisbeingLoaded = true;
    if (platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>()) {
        sdk->LoadBanner(AdsIds::BannerAdUnitId());
    }
}

// Ends in one of three verdicts: Deferred while the SDK is not initialised, Shown when the view
// exists, Refused when it does not. Only the deferred case returns without passing the call to the
// SDK.
void AdController::ShowBanner(AdOpportunity opportunity) {
    if (!isSdkInitialized) {
        // The menu asks for its banner once, often before a slow remote configuration has let
        // the SDK start; the request waits for the SDK instead of going nowhere.
        isBannerShowAwaitingSdk = true;
        // A single request is kept, so a second call before the SDK is ready replaces the
        // opportunity of the first.
        bannerShowAwaitingOpportunity = opportunity;
        Decide(platform::AdFormat::Banner, opportunity, {}, AdVerdict::Deferred,
               {AdReason::AwaitingSdk});
        engine::Log::Info(
            "-------- Banner ad requested before the SDK is ready: shown once it is "
            "--------");
        return;
    }
    // NOTE: the show goes to the SDK as it always has; without a view made at start-up it puts
    // nothing up, and the decision says so.
    Refusal refusal;
    // The causes are tested from the most basic up: no ad unit, then the banner switch as it
    // stands now, then the missing view. If the switch was off at start-up and has been turned on
    // since, the reason is NoView, not SwitchedOff.
    if (!bannerCreated) {
        refusal.reason = AdsIds::BannerAdUnitId().empty()       ? AdReason::NoAdUnit
                         : !adpolicy::AdConstants::showBannerAd ? AdReason::SwitchedOff
                                                                : AdReason::NoView;
    }
    // The decision is recorded before the SDK is called. With a view in place the refusal keeps
    // its default value, since no reason was filled in.
    Decide(platform::AdFormat::Banner, opportunity, {},
           bannerCreated ? AdVerdict::Shown : AdVerdict::Refused, refusal);
    engine::Log::Info("-------- Showing Banner ad --------");
    isBannerAdisbeingLoaded = true;
    if (platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>()) {
        sdk->ShowBanner(AdsIds::BannerAdUnitId());
    }
}

void AdController::HideBanner() {
    isBannerAdShowing = false;
    // Withdraws a show that ShowBanner kept for the SDK's start; otherwise a banner asked for and
    // then hidden during the wait would still count as wanted.
    isBannerShowAwaitingSdk = false;
    engine::Log::Info("-------- Hiding Banner ad --------");
    if (platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>()) {
        sdk->HideBanner(AdsIds::BannerAdUnitId());
    }
}

void AdController::unregisterBannerEvents() {
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        return;
    }
    // Passing false turns the same list of bindings into a detach, the counterpart of the true in
    // InitializeBannerAds.
    BindBannerEvents(SdkEventBinding(*sdk, false));
}

// Attaching and detaching share this one list, and the direction is carried by the binding object.
// A handler added here is therefore covered both ways, and none can be left attached by a
// forgotten second list.
void AdController::BindBannerEvents(const SdkEventBinding& b) {
    using platform::AdFormat;
    using platform::AdInfoEvent;
    b.AdInfo(AdFormat::Banner, AdInfoEvent::Loaded,
             platform::AdInfoHandler::Bind<&AdController::OnBannerAdLoadedEvent>(this, Life()));
    b.LoadFailed(
        AdFormat::Banner,
        platform::AdLoadFailedHandler::Bind<&AdController::OnBannerAdFailedEvent>(this, Life()));
    b.AdInfo(AdFormat::Banner, AdInfoEvent::Clicked,
             platform::AdInfoHandler::Bind<&AdController::OnBannerAdClickedEvent>(this, Life()));
    b.AdInfo(
        AdFormat::Banner, AdInfoEvent::RevenuePaid,
        platform::AdInfoHandler::Bind<&AdController::OnBannerAdRevenuePaidEvent>(this, Life()));
}

void AdController::OnBannerAdLoadedEvent(const std::string& /*adUnitId*/,
                                         const platform::AdInfo& /*adInfo*/) {
    // The analytics manager may not exist; the load is then handled as usual, only without being
    // counted.
    if (analytics::QZAnalysisManager::Instance) {
        analytics::QZAnalysisManager::Instance->AdAnalysis(BannerAdTypes::BANNER);
    }
    engine::Log::Info("-------- Banner ad loaded --------");
    const bool showNow = showBannerOnIntialization;
    // The loading flag is lowered before ShowBannerAd is called, so IsBannerAdAvailable is no
    // longer held false by the load that has just finished.
    isBannerAdisbeingLoaded = false;
    isBannerAdShowing = true;
    // A success ends the run of failures, so the next failure works out its delay from a count of
    // zero again.
    bannerRetryAttempt = 0;
    if (showNow) {
        ShowBannerAd(BannerAdTypes::BANNER, false, AdOpportunity::BannerFirstLoad);
    }
    // The automatic show happens once. Later loads, the view's own refreshes included, must not
    // bring back a banner that the game has hidden.
    showBannerOnIntialization = false;
}

void AdController::OnBannerAdFailedEvent(const std::string& /*adUnitId*/,
                                         const platform::MediationError& error) {
    engine::Log::Info(std::string("-------- Banner ad failed to load with error code: ") +
                      platform::ToString(error.code) + " --------");
    isBannerAdisbeingLoaded = false;
    isBannerAdShowing = false;
    const double delay = NextRetryDelay(bannerRetryAttempt);
    // NOTE: the view's own refreshes report their failures here too. Each failure would start
    // a retry chain of its own that goes on for as long as loads fail, so the chains would pile
    // up during a long time offline; one pending retry is kept, the latest.
    CancelInvoke("LoadBanner");
    Invoke("LoadBanner", delay);
    // A failure uses up the automatic show too: when the retry loads, the handler updates its
    // flags but does not call ShowBannerAd.
    showBannerOnIntialization = false;
}

void AdController::OnBannerAdClickedEvent(const std::string& /*adUnitId*/,
                                          const platform::AdInfo& /*adInfo*/) {
    engine::Log::Info("-------- Banner ad clicked --------");
}

void AdController::OnBannerAdRevenuePaidEvent(const std::string& /*adUnitId*/,
                                              const platform::AdInfo& adInfo) {
    engine::Log::Info("-------- Banner ad revenue paid --------");
    TrackAdRevenue("Banner", adInfo);
}

// --- MREC -------------------------------------------------------------------------------------

void AdController::InitializeMRecAds() {
    const std::string adUnit = AdsIds::MRECBannerAdUnitId();
    // The ad unit is the only setting checked here. The switches behind IsMRecBannerAdReadToLoad
    // are not consulted, so the view can be made while they are off.
    if (adUnit.empty()) {
        return;
    }
    engine::Log::Info("-------- Initializing MRec Banner Ad  --------");
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        return;
    }
    // These stay attached for the run: the tear-down leaves them.
    BindMRecEvents(SdkEventBinding(*sdk, true));
    isMRECBannerAdShowing = false;
    sdk->CreateMRec(adUnit, NativeBannerPos);
    // ShowMRec takes this as proof that the SDK had started and the view exists; until then it
    // records SdkNotInitialised.
    mrecCreated = true;
}

void AdController::BindMRecEvents(const SdkEventBinding& b) {
    using platform::AdFormat;
    using platform::AdInfoEvent;
    b.AdInfo(AdFormat::MRec, AdInfoEvent::Loaded,
             platform::AdInfoHandler::Bind<&AdController::OnMRecAdLoadedEvent>(this, Life()));
    b.LoadFailed(
        AdFormat::MRec,
        platform::AdLoadFailedHandler::Bind<&AdController::OnMRecAdFailedEvent>(this, Life()));
    b.AdInfo(AdFormat::MRec, AdInfoEvent::Clicked,
             platform::AdInfoHandler::Bind<&AdController::OnMRecAdClickedEvent>(this, Life()));
    b.AdInfo(AdFormat::MRec, AdInfoEvent::RevenuePaid,
             platform::AdInfoHandler::Bind<&AdController::OnMRecAdRevenuePaidEvent>(this, Life()));
}

// Unlike ShowBanner, a request made before the SDK is ready is not kept for later: it is recorded
// as refused.
void AdController::ShowMRec(AdOpportunity opportunity) {
    const std::string adUnit = AdsIds::MRECBannerAdUnitId();
    if (adUnit.empty()) {
        // Without an ad unit the method stops before it changes a flag or reaches the SDK.
        Decide(platform::AdFormat::MRec, opportunity, {}, AdVerdict::Refused, {AdReason::NoAdUnit});
        return;
    }
    // The view is made when the SDK starts; a show before that reaches no view.
    Decide(platform::AdFormat::MRec, opportunity, {},
           mrecCreated ? AdVerdict::Shown : AdVerdict::Refused,
           mrecCreated ? Refusal{} : Refusal{AdReason::SdkNotInitialised});
    // The view counts as showing only after OnMRecAdLoadedEvent reports; until then it counts as
    // loading, which makes IsMRecBannerAdAvailable false.
    isMRECBannerAdShowing = false;
    isMRECBannerAdisbeingLoaded = true;
    engine::Log::Warning("$$Tag: Showing MRec ");
    if (platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>()) {
        sdk->ShowMRec(adUnit);
    }
}

void AdController::HideMRec() {
    // Only the showing flag changes. A load still in flight keeps its own flag until its report
    // arrives.
    isMRECBannerAdShowing = false;
    if (platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>()) {
        sdk->HideMRec(AdsIds::MRECBannerAdUnitId());
    }
}

void AdController::OnMRecAdLoadedEvent(const std::string& /*adUnitId*/,
                                       const platform::AdInfo& /*adInfo*/) {
    if (analytics::QZAnalysisManager::Instance) {
        analytics::QZAnalysisManager::Instance->AdAnalysis(BannerAdTypes::NATIVE);
    }
    engine::Log::Info("-------- MRec ad loaded --------");
    isMRECBannerAdisbeingLoaded = false;
    isMRECBannerAdShowing = true;
    mRecRetryAttempt = 0;
}

void AdController::OnMRecAdFailedEvent(const std::string& /*adUnitId*/,
                                       const platform::MediationError& error) {
    engine::Log::Info(std::string("-------- MRec ad failed to load with error code: ") +
                      platform::ToString(error.code) + " --------");
    isMRECBannerAdisbeingLoaded = false;
    isMRECBannerAdShowing = false;
    // The view reloads by itself; the count is kept and nothing is scheduled.
    if (mRecRetryAttempt < std::numeric_limits<std::int32_t>::max()) {
        // The count stops at 2147483647, because one more increment would overflow a signed 32-bit
        // value, which is undefined behaviour in C++.
        ++mRecRetryAttempt;
    }
}

void AdController::OnMRecAdClickedEvent(const std::string& /*adUnitId*/,
                                        const platform::AdInfo& /*adInfo*/) {
    engine::Log::Info("-------- MRec ad clicked --------");
}

void AdController::OnMRecAdRevenuePaidEvent(const std::string& /*adUnitId*/,
                                            const platform::AdInfo& adInfo) {
    engine::Log::Info("-------- MRec ad revenue paid --------");
    // MREC revenue is booked under "Native", in line with the NATIVE type used when the ad loads.
    // Another label here would split the format's figures.
    TrackAdRevenue("Native", adInfo);
}

}  // namespace ads
