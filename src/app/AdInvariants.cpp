/*
 * Checks the ad layer against a set of rules while the game runs and keeps a record of each break.
 * BeforeCall and AfterCall bracket a call to the SDK, Notified and Handled bracket the handling of
 * a notification, and EndFrame looks for what no event would reveal, such as a load that got no
 * answer. All of them compare the controller's state, read through state_, with the checker's own
 * per-format bookkeeping, which Observe and Settle bring up to date. A break goes through Violate
 * into a mutex-guarded list, and CompleteContexts later adds the surrounding timeline entries and
 * passes it to report_.
 */
#include "app/AdInvariants.h"

#include <cstdio>
#include <map>
#include <utility>

#include "engine/Time.h"

namespace app {
namespace {

using platform::AdFormat;

constexpr AdFormat kFullScreenFormats[] = {AdFormat::Interstitial, AdFormat::Rewarded,
                                           AdFormat::AppOpen};

bool IsFullScreen(AdFormat format) {
    return format == AdFormat::Interstitial || format == AdFormat::Rewarded ||
           format == AdFormat::AppOpen;
}

// App-open ads are left out: they have no pacing mark to keep, and are held back by the skip after
// another full-screen ad instead.
bool IsPaced(AdFormat format) {
    return format == AdFormat::Interstitial || format == AdFormat::Rewarded;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string Name(AdFormat format) {
    return platform::ToString(format);
}

}  // namespace

// The names serve as text in Line and as grouping keys in SummaryLine, so two rules sharing a name
// would be counted together. A rule without a case here comes out as "?".
const char* ToString(AdInvariants::Rule rule) {
    using Rule = AdInvariants::Rule;
    switch (rule) {
        case Rule::OneLoadInFlight:
            return "OneLoadInFlight";
        case Rule::SoundAndTimeRestored:
            return "SoundAndTimeRestored";
        case Rule::OneRewardDecision:
            return "OneRewardDecision";
        case Rule::NoAppOpenRightAfterAd:
            return "NoAppOpenRightAfterAd";
        case Rule::OneFullScreenAd:
            return "OneFullScreenAd";
        case Rule::PacingKept:
            return "PacingKept";
        case Rule::NoLoadBeforeSdk:
            return "NoLoadBeforeSdk";
        case Rule::MainThreadDelivery:
            return "MainThreadDelivery";
        case Rule::HiddenBannerStaysHidden:
            return "HiddenBannerStaysHidden";
        case Rule::NoDeadFormat:
            return "NoDeadFormat";
    }
    return "?";
}

// Gives for example "invariant PacingKept broken at frame 812 (game 13.50 s), " followed by the
// format's name, or "all formats" when the break belongs to no single one, then ": " and the text.
// snprintf cuts the head at the buffer's size rather than overrunning it.
std::string AdInvariants::Violation::Line() const {
    char head[128];
    std::snprintf(head, sizeof head, "invariant %s broken at frame %lld (game %.2f s), ",
                  ToString(rule), static_cast<long long>(frame), gameSeconds);
    return head + (format ? Name(*format) : std::string("all formats")) + ": " + text;
}

AdInvariants::AdInvariants(const engine::Time& time, AdTimeline& timeline, StateSource state,
                           Report report)
    : time_(time), timeline_(timeline), state_(std::move(state)), report_(std::move(report)) {}

// --- Violations ------------------------------------------------------------------------------

void AdInvariants::Violate(Rule rule, std::optional<AdFormat> format, std::string text) {
    // The break is tied to the newest timeline entry at this moment; CompleteContexts later
    // collects the entries around that number.
    Violation v;
    v.rule = rule;
    v.format = format;
    v.text = std::move(text);
    v.seq = timeline_.lastSeq();
    // The engine's clock is read on the main thread only. On another thread the frame and game
    // time are taken from the timeline entry the break is tied to, and keep their initial values
    // if that entry cannot be found.
    if (timeline_.OnMainThread()) {
        v.frame = time_.frameCount();
        v.gameSeconds = time_.time();
    } else if (const std::vector<AdTimelineEntry> at = timeline_.Range(v.seq, v.seq); !at.empty()) {
        v.frame = at.front().frame;
        v.gameSeconds = at.front().gameSeconds;
    }
    // The lock covers just the append, since a break may be recorded on a worker thread while the
    // main thread reads the list.
    const std::lock_guard<std::mutex> lock(mutex_);
    violations_.push_back(std::move(v));
}

// Fills in the context of breaks that have enough timeline entries after them, or of all remaining
// ones when final is set. Each break is reported once, because contextComplete keeps it out of
// later passes.
void AdInvariants::CompleteContexts(bool final) {
    const std::uint64_t last = timeline_.lastSeq();
    std::vector<Violation> completed;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (Violation& v : violations_) {
            // A break waits until kContextAfter entries have followed it. If that were 5, a break
            // at entry 40 would be completed once the last entry is 45.
            if (v.contextComplete || (!final && last < v.seq + kContextAfter)) {
                continue;
            }
            // The numbers are unsigned, so subtracting without this test would wrap round to a
            // huge value for a break near the start; such a context begins at entry 1.
            const std::uint64_t first = v.seq > kContextBefore ? v.seq - kContextBefore : 1;
            for (const AdTimelineEntry& entry : timeline_.Range(first, v.seq + kContextAfter)) {
                v.context.push_back(entry.Line());
            }
            v.contextComplete = true;
            completed.push_back(v);
        }
    }
    // The reports go out from copies, after the lock is released, so that a report callback can
    // call violations() or SummaryLine() without locking the same mutex twice.
    if (report_) {
        for (const Violation& v : completed) {
            report_(v);
        }
    }
}

std::vector<AdInvariants::Violation> AdInvariants::violations() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return violations_;
}

std::size_t AdInvariants::violationCount() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return violations_.size();
}

std::string AdInvariants::SummaryLine() const {
    const std::vector<Violation> all = violations();
    std::string line = "invariants: " + std::to_string(all.size()) +
                       (all.size() == 1 ? " violation" : " violations");
    if (all.empty()) {
        return line;
    }
    // The map orders the rules by name, so two load breaks and one pacing break read "invariants:
    // 3 violations (OneLoadInFlight 2, PacingKept 1)".
    std::map<std::string, int> perRule;
    for (const Violation& v : all) {
        ++perRule[ToString(v.rule)];
    }
    std::string parts;
    for (const auto& [rule, count] : perRule) {
        parts += (parts.empty() ? "" : ", ") + rule + " " + std::to_string(count);
    }
    return line + " (" + parts + ")";
}

// --- Calls -----------------------------------------------------------------------------------

void AdInvariants::BeforeCall(const SdkCall& call) {
    // The state is read before the call changes it. Observing it first drops a load that has been
    // answered since the last look, which would otherwise count as still in flight below.
    const std::optional<ads::AdLayerState> state = state_();
    if (state) {
        Observe(*state);
    }
    if (!call.format) {
        return;
    }
    const AdFormat format = *call.format;
    switch (call.action) {
        case SdkAction::Load:
            // An app-open load is not held to this rule; only the three formats named here are.
            if (!sdkInitialized_ && (format == AdFormat::Interstitial ||
                                     format == AdFormat::Rewarded || format == AdFormat::Banner)) {
                Violate(Rule::NoLoadBeforeSdk, format,
                        call.text + " before the SDK reported its initialisation");
            }
            if (IsFullScreen(format)) {
                const FullScreen& f = Of(format);
                const double age = time_.time() - f.loadGameSeconds;
                // A load older than the watchdog time counts as lost, so loading again after that
                // is allowed. The age is in game time and stands still while the game's clock
                // does.
                if (f.loadOutstanding && age < kLoadWatchdogSeconds) {
                    Violate(Rule::OneLoadInFlight, format,
                            call.text + " while the load made " + Seconds(age) +
                                " (game time) before is still in flight");
                }
            }
            break;
        case SdkAction::Create:
            if (format == AdFormat::Banner) {
                if (!sdkInitialized_) {
                    Violate(Rule::NoLoadBeforeSdk, format,
                            call.text +
                                " (the banner loads by itself from then on) before the "
                                "SDK reported its initialisation");
                }
                // A new banner starts hidden and with no load results, so its first result is
                // number 1 again.
                bannerCreated_ = true;
                bannerUp_ = false;
                bannerLoadResults_ = 0;
            }
            break;
        case SdkAction::Show:
            if (format == AdFormat::Banner) {
                // A show counts as caused by a refresh when it is made while a banner's Loaded
                // notification is being handled and that is not the first result since the
                // banner's creation. Result 1 may put the banner up; at result 2 or later a banner
                // that is down must stay down. A show made outside such handling passes.
                const bool byRefresh = current_ && current_->format == AdFormat::Banner &&
                                       current_->event == SdkEvent::Loaded &&
                                       bannerLoadResults_ > 1;
                if (!bannerUp_ && byRefresh) {
                    Violate(Rule::HiddenBannerStaysHidden, format,
                            "the hidden banner was put up by its load result number " +
                                std::to_string(bannerLoadResults_) +
                                " (a refresh), not by the game");
                }
                bannerUp_ = true;
            }
            if (IsFullScreen(format)) {
                CheckShow(format, state ? &*state : nullptr);
            }
            break;
        case SdkAction::Hide:
            if (format == AdFormat::Banner) {
                bannerUp_ = false;
            }
            break;
        default:
            break;
    }
}

// Runs before the show is made, so the bookkeeping still describes the ads that were up earlier.
// The loop includes the format itself: a second show of an ad that is still up is a break too.
void AdInvariants::CheckShow(AdFormat format, const ads::AdLayerState* state) {
    for (AdFormat other : kFullScreenFormats) {
        if (Of(other).screen.up) {
            Violate(Rule::OneFullScreenAd, format,
                    "Show" + Name(format) + " while the " + Name(other) + " ad is on screen");
        }
    }
    // The delays come from the controller's state, so without a controller the pacing is not
    // checked.
    if (IsPaced(format) && state) {
        const double delay = format == AdFormat::Interstitial ? state->interstitialDelaySeconds
                                                              : state->rewardedDelaySeconds;
        const engine::DateTime mark = Of(format).pacingMark;
        const engine::DateTime now = time_.Now();
        // The tolerance lets a show come slightly early. With a delay of 30 s, a show 12 s after
        // the mark is a break, while one at 30 s or later passes.
        if (now < mark.AddSeconds(delay - kPacingToleranceSeconds)) {
            Violate(Rule::PacingKept, format,
                    "shown " + Seconds(now.SecondsSince(mark)) +
                        " after its pacing mark (the SDK's start or its last close); the delay "
                        "is " +
                        Seconds(delay));
        }
    }
    // The debt is set when another full-screen ad closes or an app-open ad is shown, and Observe
    // settles it once the layer's flag has been seen set and then cleared.
    if (format == AdFormat::AppOpen && appOpenSkipOwed_) {
        Violate(Rule::NoAppOpenRightAfterAd, format,
                "shown on the first app-open attempt after another full-screen ad");
    }
}

void AdInvariants::AfterCall(const SdkCall& call) {
    if (!call.format || !IsFullScreen(*call.format)) {
        return;
    }
    const AdFormat format = *call.format;
    FullScreen& f = Of(format);
    const std::optional<ads::AdLayerState> state = state_();
    // Whether a load is outstanding is taken from the controller after the call, not assumed from
    // the call itself. Both clocks restart here, so the dead-load check in EndFrame measures this
    // load and not the one before it.
    if (call.action == SdkAction::Load && state) {
        f.loadOutstanding = state->of(format).loadInFlight;
        f.loadGameSeconds = time_.time();
        f.flagSetSince.reset();
        if (f.loadOutstanding) {
            f.flagSetSince = time_.time();
        }
        f.deadLoadReported = false;
    }
    if (call.action == SdkAction::Show) {
        // An interstitial or a rewarded ad turns the sound off for the show and on at its end;
        // an app-open ad leaves it as it is.
        // A show the controller does not follow (an app-open ad shown without its handlers)
        // has no end the checks could see; it is not counted as on screen.
        f.screen = OnScreen{!state || state->of(format).showing,
                            format == AdFormat::AppOpen ? soundOn_ : true, time_.timeScale()};
        // These two values are the baseline against which Settle later recognises the end of this
        // show.
        if (state) {
            f.showing = state->of(format).showing;
            f.serial = state->of(format).showSerial;
        }
        // Each rewarded show allows one reward decision, unless its display fails; RewardDecided
        // compares the counts.
        if (format == AdFormat::Rewarded) {
            ++rewardedShows_;
        }
        if (format == AdFormat::AppOpen) {
            appOpenSkipOwed_ = true;
            // If the layer's flag is already set, the next look that finds it cleared settles the
            // debt; otherwise it has to be seen set first.
            skipFlagSeen_ = state && state->adWasShowing;
        }
    }
}

// --- Notifications ---------------------------------------------------------------------------

void AdInvariants::Notified(const SdkNotification& notification) {
    // A notification on a worker thread is recorded as a break and then left alone, because the
    // fields below are used without a lock and belong to the main thread.
    if (!timeline_.OnMainThread()) {
        Violate(Rule::MainThreadDelivery, notification.format,
                notification.text + " was delivered on a worker thread");
        return;
    }
    if (const std::optional<ads::AdLayerState> state = state_()) {
        Observe(*state);
    }
    // Kept until Handled, so that BeforeCall can tell which notification a call was made from.
    current_ = notification;
    switch (notification.event) {
        case SdkEvent::SdkInitialized:
            sdkInitialized_ = true;
            // The formats start in this notification: their pacing counts from now.
            Of(AdFormat::Interstitial).pacingMark = time_.Now();
            Of(AdFormat::Rewarded).pacingMark = time_.Now();
            break;
        case SdkEvent::Loaded:
        case SdkEvent::LoadFailed:
            if (notification.format == AdFormat::Banner && bannerCreated_) {
                // Counted before the notification is handled, so a banner show made in response
                // already sees this result's number. Failed loads count as well.
                ++bannerLoadResults_;
            }
            break;
        case SdkEvent::Hidden:
        case SdkEvent::DisplayFailed:
            if (notification.format && IsFullScreen(*notification.format)) {
                FullScreen& f = Of(*notification.format);
                // The screen is given up as soon as the end is heard, so another ad shown while
                // this notification is handled does not break OneFullScreenAd. The moment is kept
                // in heardAt and becomes the pacing mark only when Settle confirms that the show
                // has ended.
                f.screen.up = false;
                f.heardAt = time_.Now();
            }
            break;
        default:
            break;
    }
}

void AdInvariants::Handled(const SdkNotification& notification) {
    if (!timeline_.OnMainThread()) {
        return;
    }
    // Settling comes before current_ is cleared and after the handling, when the controller has
    // had its chance to restore the sound and the time scale.
    if (const std::optional<ads::AdLayerState> state = state_()) {
        Settle(*state, &notification);
    }
    current_.reset();
}

// --- The layer's own notifications -----------------------------------------------------------

void AdInvariants::GameSound(bool on) {
    soundOn_ = on;
}

void AdInvariants::RewardDecided(bool granted) {
    ++rewardDecisions_;
    // A show whose display failed earns no decision. With two shows of which one failed, one
    // decision is allowed and a second is a break.
    const int decidable = rewardedShows_ - rewardedFailed_;
    if (rewardDecisions_ > decidable) {
        Violate(Rule::OneRewardDecision, AdFormat::Rewarded,
                std::string(granted ? "a reward granted" : "a reward cancelled") + " as decision " +
                    std::to_string(rewardDecisions_) + " for " + std::to_string(decidable) +
                    " rewarded shows that could be decided");
    }
}

// --- Looking at the controller ---------------------------------------------------------------

void AdInvariants::Observe(const ads::AdLayerState& state) {
    // A cleared flag on the controller means the load was answered or given up, so its clocks are
    // dropped and a later dead load can be reported afresh.
    for (AdFormat format : kFullScreenFormats) {
        if (!state.of(format).loadInFlight) {
            FullScreen& f = Of(format);
            f.loadOutstanding = false;
            f.flagSetSince.reset();
            f.deadLoadReported = false;
        }
    }
    // The skip is owed until an app-open attempt has consumed the layer's flag: seen set, then
    // seen cleared.
    if (appOpenSkipOwed_) {
        if (state.adWasShowing) {
            skipFlagSeen_ = true;
        } else if (skipFlagSeen_) {
            appOpenSkipOwed_ = false;
            skipFlagSeen_ = false;
        }
    }
}

// Finds shows that have ended since the last look and checks what they left behind. `handled` is
// the notification just dealt with, or null at the end of a frame; without it the sound and time
// scale are still checked, but neither the pacing mark nor the skip debt moves.
void AdInvariants::Settle(const ads::AdLayerState& state, const SdkNotification* handled) {
    Observe(state);
    for (AdFormat format : kFullScreenFormats) {
        FullScreen& f = Of(format);
        const ads::AdLayerState::Format& now = state.of(format);
        // A changed serial means the show known here is over even though the format is showing
        // again: serial 4 showing, then serial 5 showing, counts as an end of 4.
        const bool ended = f.showing && (!now.showing || now.showSerial != f.serial);
        f.showing = now.showing;
        f.serial = now.showSerial;
        if (!ended) {
            continue;
        }
        f.screen.up = false;
        // After an interstitial or rewarded ad the sound must be on; after an app-open ad it must
        // be as it was at the show.
        if (soundOn_ != f.screen.soundAfter) {
            Violate(Rule::SoundAndTimeRestored, format,
                    std::string("the game sound is ") + (soundOn_ ? "on" : "off") + " after the " +
                        Name(format) + " ad ended; it should be " +
                        (f.screen.soundAfter ? "on" : "off"));
        }
        // An exact comparison: the very value recorded at the show has to be back.
        if (time_.timeScale() != f.screen.timeScale) {
            Violate(Rule::SoundAndTimeRestored, format,
                    "the time scale is " + std::to_string(time_.timeScale()) + " after the " +
                        Name(format) + " ad ended, " + std::to_string(f.screen.timeScale) +
                        " at its show");
        }
        const bool byThis = handled && handled->format == format;
        // Only a real close moves the mark; after a failed display the pacing still counts from
        // the earlier one. An app-open ad is not included because its skip debt was already set at
        // its show.
        if (byThis && handled->event == SdkEvent::Hidden && IsPaced(format)) {
            f.pacingMark = f.heardAt;
            appOpenSkipOwed_ = true;
            skipFlagSeen_ = state.adWasShowing;
        }
        if (byThis && handled->event == SdkEvent::DisplayFailed) {
            if (format == AdFormat::Rewarded) {
                ++rewardedFailed_;
            }
            if (format == AdFormat::AppOpen) {
                // The layer clears its flag so that the next resume may show an ad.
                appOpenSkipOwed_ = false;
            }
        }
    }
}

// The once-a-frame look for states that no call or notification would bring to light. Settle runs
// first, so shows that ended without a notification are accounted for before the time limits are
// tested.
void AdInvariants::EndFrame() {
    const std::optional<ads::AdLayerState> state = state_();
    if (state) {
        Settle(*state, nullptr);
        // Loads are timed in game time and shows in real time, so a show's limit keeps running
        // even when the time scale is 0.
        const double game = time_.time();
        const double real = time_.frameRealtime();
        bool anyShowing = false;
        for (AdFormat format : kFullScreenFormats) {
            FullScreen& f = Of(format);
            const ads::AdLayerState::Format& s = state->of(format);
            anyShowing = anyShowing || s.showing;
            if (s.loadInFlight) {
                // Starts the clock for a load whose start was not recorded by AfterCall. The limit
                // then counts from the first frame that saw the flag.
                if (!f.flagSetSince) {
                    f.flagSetSince = game;
                } else if (!f.deadLoadReported &&
                           game - *f.flagSetSince > kLoadWatchdogSeconds + kSlackSeconds) {
                    // Reported once per stretch in flight; the mark is cleared when the flag drops
                    // or a new load is made.
                    f.deadLoadReported = true;
                    Violate(Rule::NoDeadFormat, format,
                            "its load has been in flight for " + Seconds(game - *f.flagSetSince) +
                                " of game time: a lost answer keeps every later load out");
                }
            }
            if (!s.showing) {
                // Ending the show re-arms the report, so a later show that gets stuck is reported
                // again.
                f.deadShowReported = false;
            } else if (!f.deadShowReported &&
                       real - s.lastReport > kLostCloseSeconds + kSlackSeconds) {
                f.deadShowReported = true;
                Violate(Rule::NoDeadFormat, format,
                        "its show has been up for " + Seconds(real - s.lastReport) +
                            " without a notification and was not released: the screen and the "
                            "sound stay taken");
            }
        }
        // The screen may be held while one of the three formats is showing. Held with none of them
        // up, it is reported once, and again only after a frame in which this was not so.
        if (state->screenTaken && !anyShowing) {
            if (!screenHeldReported_) {
                screenHeldReported_ = true;
                Violate(Rule::NoDeadFormat, std::nullopt,
                        "the screen is held (resumeFromAds) with no full-screen ad of ours up: "
                        "no interstitial or rewarded ad can show again");
            }
        } else {
            screenHeldReported_ = false;
        }
    }
    // Breaks found on any thread are reported from here, once enough entries have followed them,
    // and this runs even without a controller state.
    CompleteContexts(false);
}

// Completes and reports the breaks still waiting for later entries, with whatever context the
// timeline has. Breaks recorded after this call stay unreported unless contexts are completed
// again.
void AdInvariants::Finish() {
    CompleteContexts(true);
}

}  // namespace app
