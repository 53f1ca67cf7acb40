/*
 * Turns button presses into single ad controller calls and copies log lines into a text view. A
 * press that puts up or takes down a view also updates one of two flags, which OnDisable reads
 * through HideShownViews to clear the screen. The log half starts in OnEnable, which stores the
 * thread and the self reference before it subscribes. ShowLogsOnText then sorts lines by thread:
 * those from the enabling thread are written at once, others are posted to the main thread, and
 * both end in ShowOnMainThread.
 */
#include "prompts/TestingAds.h"

#include "ads/AdController.h"
#include "builtins/Ui.h"
#include "engine/Describe.h"
#include "engine/Engine.h"

namespace prompts {
namespace {

using AdType = ads::AdController::AdType;
using BannerAdTypes = ads::AdController::BannerAdTypes;

// Static and interstitial shows share this placement, and both rewarded kinds share the next one,
// so the placement alone does not tell the kinds apart.
constexpr const char* kInterstitialPlacement = "interstitial_test";
constexpr const char* kRewardedPlacement = "reward_test";
/// The opportunity every show request of the panel names.
constexpr ads::AdOpportunity kPanel = ads::AdOpportunity::TestPanel;

/// The live ad controller, or none: the panel's buttons do nothing without one.
ads::AdController* Controller() {
    // Looked up on each call instead of being stored, so a controller replaced between two presses
    // leaves no stale pointer here.
    return ads::AdController::instance.Get();
}

/// At most `limit` bytes of `text`, cut before a UTF-8 sequence that would not fit whole.
std::string Cut(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    // The text is longer than `limit` here, so text[end] is a valid byte: the first one to be
    // dropped.
    std::size_t end = limit;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. While the first dropped byte is one,
    // the cut moves back until it stands on the character's lead byte. With limit 1024 and a
    // three-byte character at 1022 to 1024, end goes from 1024 to 1022 and the whole character is
    // dropped.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    // The dots come on top of `limit`, so a cut result can be up to three bytes longer than it.
    return text.substr(0, end) + "...";
}

}  // namespace

void TestingAds::Describe(engine::TypeRegistry::Builder<TestingAds>& t) {
    t.Field("debugText", &TestingAds::debugText)
        .Method<&TestingAds::ShowBanner>("ShowBanner")
        .Method<&TestingAds::HideBanner>("HideBanner")
        .Method<&TestingAds::DestroyBanner>("DestroyBanner")
        .Method<&TestingAds::ShowAdaptiveBanner>("ShowAdaptiveBanner")
        .Method<&TestingAds::HideAdaptiveBanner>("HideAdaptiveBanner")
        .Method<&TestingAds::DestroyAdaptiveBanner>("DestroyAdaptiveBanner")
        .Method<&TestingAds::ShowNativeBanner>("ShowNativeBanner")
        .Method<&TestingAds::HideNativeBanner>("HideNativeBanner")
        .Method<&TestingAds::DestroyNativeBanner>("DestroyNativeBanner")
        .Method<&TestingAds::ShowIdleNativeBanner>("ShowIdleNativeBanner")
        .Method<&TestingAds::HideIdleNativeBanner>("HideIdleNativeBanner")
        .Method<&TestingAds::RequestStaticAd>("RequestStaticAd")
        .Method<&TestingAds::ShowStaticAd>("ShowStaticAd")
        .Method<&TestingAds::RequestInterstitilAd>("RequestInterstitilAd")
        .Method<&TestingAds::ShowInterstitilAd>("ShowInterstitilAd")
        .Method<&TestingAds::RequestRewardedAd>("RequestRewardedAd")
        .Method<&TestingAds::ShowRewardedAd>("ShowRewardedAd")
        .Method<&TestingAds::RequestRewardedInterstitialAd>("RequestRewardedInterstitialAd")
        .Method<&TestingAds::ShowRewardedInterstitialAd>("ShowRewardedInterstitialAd")
        .Method<&TestingAds::ShowRateUs>("ShowRateUs")
        .Method<&TestingAds::CheckAndShowRewardedAd>("CheckAndShowRewardedAd");
}

// --- Views ------------------------------------------------------------------------------------

void TestingAds::ShowBanner() {
    if (ads::AdController* c = Controller()) {
        c->ShowBannerAd(BannerAdTypes::BANNER, false, kPanel);
        // Records the press, not its outcome: the flag is set whether or not the controller put a
        // banner up.
        bannerShown_ = true;
    }
}

void TestingAds::HideBanner() {
    if (ads::AdController* c = Controller()) {
        c->HideBannerAd(BannerAdTypes::BANNER);
        bannerShown_ = false;
    }
}

void TestingAds::DestroyBanner() {
    if (ads::AdController* c = Controller()) {
        c->DestroyBannerAd(BannerAdTypes::BANNER);
        bannerShown_ = false;
    }
}

void TestingAds::ShowAdaptiveBanner() {
    if (ads::AdController* c = Controller()) {
        c->ShowBannerAd(BannerAdTypes::ADAPTIVE, false, kPanel);
        // Shares the flag with the plain banner, so hiding or destroying either kind clears it for
        // both.
        bannerShown_ = true;
    }
}

void TestingAds::HideAdaptiveBanner() {
    if (ads::AdController* c = Controller()) {
        c->HideBannerAd(BannerAdTypes::ADAPTIVE);
        bannerShown_ = false;
    }
}

void TestingAds::DestroyAdaptiveBanner() {
    if (ads::AdController* c = Controller()) {
        c->DestroyBannerAd(BannerAdTypes::ADAPTIVE);
        bannerShown_ = false;
    }
}

void TestingAds::ShowNativeBanner() {
    if (ads::AdController* c = Controller()) {
        c->ShowBannerAd(BannerAdTypes::NATIVE, false, kPanel);
        mrecShown_ = true;
    }
}

void TestingAds::HideNativeBanner() {
    if (ads::AdController* c = Controller()) {
        c->HideBannerAd(BannerAdTypes::NATIVE);
        mrecShown_ = false;
    }
}

void TestingAds::DestroyNativeBanner() {
    if (ads::AdController* c = Controller()) {
        c->DestroyBannerAd(BannerAdTypes::NATIVE);
        mrecShown_ = false;
    }
}

void TestingAds::ShowIdleNativeBanner() {}

void TestingAds::HideIdleNativeBanner() {}

// --- Full-screen ads --------------------------------------------------------------------------

void TestingAds::RequestStaticAd() {
    if (ads::AdController* c = Controller()) {
        c->LoadAd(AdType::STATIC);
    }
}

void TestingAds::ShowStaticAd() {
    if (ads::AdController* c = Controller()) {
        c->ShowAd(AdType::STATIC, kInterstitialPlacement, kPanel);
    }
}

void TestingAds::RequestInterstitilAd() {
    if (ads::AdController* c = Controller()) {
        c->LoadAd(AdType::INTERSTITIAL);
    }
}

void TestingAds::ShowInterstitilAd() {
    if (ads::AdController* c = Controller()) {
        c->ShowAd(AdType::INTERSTITIAL, kInterstitialPlacement, kPanel);
    }
}

void TestingAds::RequestRewardedAd() {
    ads::AdController* c = Controller();
    // Asks the controller first, unlike the other requests, so a rewarded ad that is ready is not
    // loaded again.
    if (c && !c->IsRewardedAdAvailable()) {
        c->LoadAd(AdType::REWARDED);
    }
}

void TestingAds::ShowRewardedAd() {
    if (ads::AdController* c = Controller()) {
        c->ShowAd(AdType::REWARDED, kRewardedPlacement, kPanel);
    }
}

void TestingAds::RequestRewardedInterstitialAd() {
    if (ads::AdController* c = Controller()) {
        c->LoadAd(AdType::REWARDED_INTERSTITIAL);
    }
}

void TestingAds::ShowRewardedInterstitialAd() {
    if (ads::AdController* c = Controller()) {
        c->ShowAd(AdType::REWARDED_INTERSTITIAL, kRewardedPlacement, kPanel);
    }
}

void TestingAds::ShowRateUs() {
    if (ads::AdController* c = Controller()) {
        c->PromptRateMenu(false);
    }
}

void TestingAds::CheckAndShowRewardedAd() {
    ads::AdController* c = Controller();
    if (!c) {
        return;
    }
    // While the panel is enabled this line also comes back through the log mirror, which makes the
    // answer readable in the view.
    engine::Log::Info(c->IsRewardedAdAvailable()
                          ? "========== Rewarded Ad Available =========="
                          : "========== No Rewarded Ad Available ==========");
}

// --- Log mirror -------------------------------------------------------------------------------

void TestingAds::OnEnable() {
    // These fields must be set before the subscription, because the first line may arrive from
    // another thread and ShowLogsOnText reads both.
    mainThread_ = std::this_thread::get_id();
    self_ = GetRef<TestingAds>();
    // Kept in a member because OnDisable has to hand the same listener to Unsubscribe.
    mirror_ = engine::Log::Listener::Bind<&TestingAds::ShowLogsOnText>(this, Life());
    engine::Log::MessageReceived().Subscribe(mirror_);
}

void TestingAds::OnDisable() {
    // Unsubscribing first keeps lines logged while the views are being hidden out of the text.
    engine::Log::MessageReceived().Unsubscribe(mirror_);
    HideShownViews();
}

void TestingAds::HideShownViews() {
    ads::AdController* c = Controller();
    if (c && bannerShown_) {
        // One call covers both banner kinds, since they share the flag.
        c->HideBannerAd(BannerAdTypes::BANNER);
    }
    if (c && mrecShown_) {
        c->HideBannerAd(BannerAdTypes::NATIVE);
    }
    // Cleared even without a controller, so a later disable hides only what was shown after this
    // one.
    bannerShown_ = mrecShown_ = false;
}

void TestingAds::ShowLogsOnText(const std::string& logString, const std::string& /*stackTrace*/,
                                engine::LogType /*type*/) {
    if (std::this_thread::get_id() != mainThread_) {
        // The task captures this reference instead of `this`, since the component may be destroyed
        // before the task runs; the reference then tests false and the line is dropped.
        engine::Ref<TestingAds> self = self_;
        // The text is copied because `logString` is only a reference to the caller's string, and
        // it is cut first so that a huge line is not carried whole into the queue.
        engine().PostToMainThread([self, text = Cut(logString, kMaxShownBytes)] {
            if (self) {
                self->ShowOnMainThread(text);
            }
        });
        return;
    }
    ShowOnMainThread(logString);
}

void TestingAds::ShowOnMainThread(const std::string& logString) {
    // NOTE: nothing here may log: the line would come straight back to this mirror.
    if (debugText) {
        // Assigns instead of appending, so each message replaces the one before it.
        debugText->text = kLogSeparator + Cut(logString, kMaxShownBytes);
    }
}

}  // namespace prompts
