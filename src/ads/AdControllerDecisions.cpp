// The decision at each ad opportunity: why a show is refused, stated where the controller
// decides, and its record for the listeners of adDecisionMethod.

#include <cstdio>
#include <optional>
#include <string>

#include "adpolicy/AdConstants.h"
#include "adpolicy/AdSwitchRules.h"
#include "ads/AdController.h"
#include "ads/AdsIds.h"
#include "engine/Engine.h"
#include "gameplay/LevelManager.h"
#include "platform/PrefsStore.h"

namespace ads {
namespace {

using platform::AdFormat;

/// The format in the plural, as a refusal names it.
const char* Plural(AdFormat format) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point to
    // a format added later. The return after the switch covers values outside the enumeration.
    switch (format) {
        case AdFormat::Banner:
            return "banners";
        case AdFormat::MRec:
            return "MREC views";
        case AdFormat::Interstitial:
            return "interstitials";
        case AdFormat::Rewarded:
            return "rewarded ads";
        case AdFormat::AppOpen:
            return "app-open ads";
    }
    return "ads";
}

/// The rule that last wrote the format's switch.
const std::string& SwitchRule(AdFormat format) {
    // The rule is looked up when the refusal is recorded, so it names whatever wrote the switch
    // last, even if that came after start-up.
    const adpolicy::AdSwitchRules& rules = adpolicy::AdSwitchRules::Current();
    switch (format) {
        case AdFormat::Banner:
            return rules.showBannerAd;
        case AdFormat::MRec:
            return rules.showNativeBannerAd;
        case AdFormat::Interstitial:
            return rules.showInterstitialAd;
        case AdFormat::Rewarded:
            return rules.showRewardedAd;
        case AdFormat::AppOpen:
            return rules.showApplovinAppOpen;
    }
    return rules.showInterstitialAd;
}

/// The pause of the format's pacing, in seconds.
int PauseSeconds(AdFormat format) {
    // These must stay the same values that InterstitialRefusal and RewardedRefusal pass to
    // PacingRefusal; otherwise the text would quote a pause other than the one applied.
    return format == AdFormat::Rewarded ? adpolicy::AdConstants::AdDelayReward
                                        : adpolicy::AdConstants::adDelay;
}

std::string Seconds(double seconds) {
    // snprintf cuts the text to the buffer and terminates it, so a huge value cannot run past the
    // end. 12.5 becomes "12.50", and 0.004 becomes "0.00" although the pause is not quite over.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

/// What a format's pause counts from, in words: "their start-up".
const char* PauseStart(AdController::PaceMark since) {
    // Each phrase has to read on from "counted from" in the Paced text.
    switch (since) {
        case AdController::PaceMark::StartUp:
            return "their start-up";
        case AdController::PaceMark::Close:
            return "the last one's close";
        case AdController::PaceMark::Reward:
            return "the last reward granted";
        case AdController::PaceMark::Reset:
            return "the reset of their pacing";
    }
    return "their start-up";
}

// Only two reasons use the extra arguments: rule serves SwitchedOff, while secondsLeft and since
// serve Paced. For the other reasons their values do not matter.
std::string ReasonText(AdFormat format, AdReason reason, const std::string& rule,
                       double secondsLeft, AdController::PaceMark since) {
    switch (reason) {
        case AdReason::kShown:
            return "shown";
        case AdReason::AdsRemoved:
            return "ads are off for this user";
        case AdReason::SwitchedOff:
            // An empty rule is spelled out in words instead of leaving empty brackets: "banners
            // are off by the device policy (no policy rule has written the switch)".
            return std::string(Plural(format)) + " are off by the device policy (" +
                   (rule.empty() ? std::string("no policy rule has written the switch") : rule) +
                   ")";
        case AdReason::RemoteSwitchOff:
            return std::string(Plural(format)) + " are off by the remote value openAdEnabled";
        case AdReason::SdkNotInitialised:
            return "the mediation SDK has not started yet";
        case AdReason::NoAdUnit:
            return "the build settings give no ad unit";
        case AdReason::NoSdk:
            return "no mediation SDK";
        case AdReason::NotLoaded:
            return "none loaded yet";
        case AdReason::LoadInFlight:
            return "none loaded yet: a load is in flight";
        case AdReason::NoNetwork:
            return "none loaded: the last load failed for want of a network";
        // With 12.5 seconds left of a 30 second pause since the last close, an interstitial gives
        // "paced: 12.50 s left of the interstitials' 30 s pause, counted from the last one's
        // close".
        case AdReason::Paced:
            // Each format has a pause of its own, counted from its own mark.
            return "paced: " + Seconds(secondsLeft) + " s left of the " + Plural(format) + "' " +
                   std::to_string(PauseSeconds(format)) + " s pause, counted from " +
                   PauseStart(since);
        case AdReason::AnotherFullScreenAd:
            return "another full-screen ad is on screen";
        case AdReason::AlreadyShowing:
            return "this format's ad is on screen already";
        case AdReason::JustAfterFullScreenAd:
            return "a full-screen ad has just been on screen: this one is skipped";
        case AdReason::HandlersDetached:
            return "its notifications are not attached, so its close would not be heard";
        case AdReason::NoView:
            return std::string("no view was made at start-up: ") + Plural(format) +
                   " or ads were off then";
        case AdReason::AwaitingSdk:
            return "kept until the mediation SDK is ready";
    }
    return "unknown";
}

// The enumerator's number is the slot in lastLoadError, so a new format needs a slot there before
// its answers are noted.
std::size_t Index(AdFormat format) {
    return static_cast<std::size_t>(format);
}

}  // namespace

void AdController::SubscribeAdDecisionMethod(const AdDecisionDelegate& callback) {
    adDecisionMethod.Subscribe(callback);
}
void AdController::UnsubscribeAdDecisionMethod(const AdDecisionDelegate& callback) {
    adDecisionMethod.Unsubscribe(callback);
}

void AdController::NoteLoadAnswer(AdFormat format,
                                  std::optional<platform::MediationErrorCode> error) {
    // An empty value means that the last load succeeded and wipes the earlier error, so
    // NotReadyReason cannot blame a network failure that is already over.
    lastLoadError[Index(format)] = error;
}

// Explains an ad that the SDK reports as not ready. The callers pass the two switches in, because
// the formats do not all obey the same ones.
AdController::Refusal AdController::NotReadyReason(AdFormat format, bool adsOn,
                                                   bool switchOn) const {
    // The earliest cause first: without the SDK or with the format off, no load went out.
    if (!isSdkInitialized) {
        return {AdReason::SdkNotInitialised};
    }
    if (!adsOn) {
        return {AdReason::AdsRemoved};
    }
    if (!switchOn) {
        return {AdReason::SwitchedOff};
    }
    // Anything other than interstitial or rewarded falls through to the app-open flag, so this is
    // meant for full-screen formats only; a banner would get the app-open answer.
    const bool inFlight = format == AdFormat::Interstitial ? isInterstitialAdisbeingLoaded
                          : format == AdFormat::Rewarded   ? isRewardedAdisbeingLoaded
                                                           : isAppOpenAdisbeingLoaded;
    // Tested before the last error: while a retry runs after an offline failure, the answer is
    // LoadInFlight, not the older NoNetwork.
    if (inFlight) {
        return {AdReason::LoadInFlight};
    }
    // An empty optional never equals a code, so a format with no failure on record goes on to
    // NotLoaded.
    if (lastLoadError[Index(format)] == platform::MediationErrorCode::NoNetwork) {
        return {AdReason::NoNetwork};
    }
    return {AdReason::NotLoaded};
}

// An empty result means that the pause is over. With a mark at 10:00:00 and a delay of 30, a call
// at 10:00:12 returns Paced with 18 seconds left, and a call at exactly 10:00:30 passes.
std::optional<AdController::Refusal> AdController::PacingRefusal(engine::DateTime mark,
                                                                 PaceMark since,
                                                                 double delaySeconds) const {
    const engine::DateTime allowed = mark.AddSeconds(delaySeconds);
    // The time is read once, so the value compared is also the one subtracted and the seconds left
    // are above zero.
    const engine::DateTime now = engine().time().Now();
    if (now >= allowed) {
        return std::nullopt;
    }
    return Refusal{AdReason::Paced, allowed.SecondsSince(now), since};
}

// An empty result means the interstitial may show. IsInterstitialAdAvailable is just the negation
// of this, and ShowInterstitial adds its own two guards on top. Nothing is changed here, so it can
// be called as often as needed.
std::optional<AdController::Refusal> AdController::InterstitialRefusal() const {
    using adpolicy::AdConstants;
    const std::string adUnit = AdsIds::InterstitialAdUnitId();
    if (adUnit.empty()) {
        return Refusal{AdReason::NoAdUnit};
    }
    // A missing SDK service and an SDK that has not finished starting are separate causes: NoSdk
    // here, SdkNotInitialised further down.
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        return Refusal{AdReason::NoSdk};
    }
    if (!sdk->IsInterstitialReady(adUnit)) {
        return NotReadyReason(AdFormat::Interstitial, AdConstants::shouldDisplayAds(),
                              AdConstants::showInterstitialAd);
    }
    // The switches are tested again for an ad that is ready, since it may have been loaded before
    // ads were turned off.
    if (!AdConstants::shouldDisplayAds()) {
        return Refusal{AdReason::AdsRemoved};
    }
    if (!AdConstants::showInterstitialAd) {
        return Refusal{AdReason::SwitchedOff};
    }
    if (!isSdkInitialized) {
        return Refusal{AdReason::SdkNotInitialised};
    }
    // Pacing counts from the mark: the last close, the initialisation or a granted reward.
    return PacingRefusal(currentTime_Interstitial, interstitialPaceMark, AdConstants::adDelay);
}

std::optional<AdController::Refusal> AdController::RewardedRefusal() const {
    using adpolicy::AdConstants;
    const std::string adUnit = AdsIds::RewardedAdUnitId();
    if (adUnit.empty()) {
        return Refusal{AdReason::NoAdUnit};
    }
    platform::MediationSdk* sdk = engine().services().Get<platform::MediationSdk>();
    if (!sdk) {
        return Refusal{AdReason::NoSdk};
    }
    // The rewarded ad works whatever the user's ads switch says.
    if (!sdk->IsRewardedAdReady(adUnit)) {
        // Passing true for adsOn means that AdsRemoved can never be given as the reason for a
        // rewarded ad.
        return NotReadyReason(AdFormat::Rewarded, true, AdConstants::showRewardedAd);
    }
    if (!AdConstants::showRewardedAd) {
        return Refusal{AdReason::SwitchedOff};
    }
    // Pacing counts from the mark: the last close or the initialisation.
    if (std::optional<Refusal> paced =
            PacingRefusal(currentTime_Rewarded, rewardedPaceMark, AdConstants::AdDelayReward)) {
        return paced;
    }
    // Tested after the pause, the reverse of InterstitialRefusal: when both apply, a rewarded ad
    // reports Paced.
    if (!isSdkInitialized) {
        return Refusal{AdReason::SdkNotInitialised};
    }
    return std::nullopt;
}

// Builds the full record of one decision and hands it to the listeners. It decides nothing itself:
// the verdict and the refusal come from the caller, and shows and deferrals are recorded as well
// as refusals.
void AdController::Decide(AdFormat format, AdOpportunity opportunity, const std::string& placement,
                          AdVerdict verdict, Refusal refusal) const {
    AdDecision d;
    const engine::Time& time = engine().time();
    d.gameSeconds = time.time();
    d.realSeconds = time.realtimeSinceStartup();
    d.frame = time.frameCount();
    // Without a preferences store the level keeps its default and the decision is still reported.
    // A store with no saved level supplies 0 to PlayedLevelNum.
    if (auto* prefs = engine().services().Get<platform::PrefsStore>()) {
        d.level = gameplay::LevelManager::PlayedLevelNum(
            prefs->GetInt(gameplay::LevelManager::kCurrentLevelKey, 0));
    }
    d.format = format;
    d.opportunity = opportunity;
    d.placement = placement;
    d.verdict = verdict;
    d.reason = refusal.reason;
    // The rule and the seconds left are filled in only for the reason they belong to, so a
    // listener does not see a policy rule beside an unrelated refusal.
    if (refusal.reason == AdReason::SwitchedOff) {
        d.rule = SwitchRule(format);
    }
    if (refusal.reason == AdReason::Paced) {
        d.secondsLeft = refusal.secondsLeft;
    }
    // Has to come after the two conditional steps above, because the text is built from d.rule and
    // d.secondsLeft.
    d.reasonText = ReasonText(format, refusal.reason, d.rule, d.secondsLeft, refusal.since);
    adDecisionMethod.Fire(d);
}

}  // namespace ads
