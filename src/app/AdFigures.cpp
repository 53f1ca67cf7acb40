/*
 * Keeps running totals per ad format by hooking small handlers into the mediation SDK and one into
 * the ad controller. The constructor fills each format's handlers and then subscribes them; from
 * there the notifications change the counters, and the line and median functions only read them.
 * The SDK's counts and the controller's are kept apart in the same Format record, so they can be
 * compared. Handlers hold this object's address or references into its arrays, so the destructor
 * unsubscribes the same set.
 */
#include "app/AdFigures.h"

#include <algorithm>
#include <cstdio>

namespace app {
namespace {

using platform::AdFormat;
using platform::AdInfoEvent;

// Sets the order of the printed lines. The arrays are indexed by the enumerator's value, not by
// the position here, so each value has to stay below kFormats.
constexpr AdFormat kAllFormats[] = {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                                    AdFormat::Rewarded, AdFormat::AppOpen};

bool IsFullScreen(AdFormat format) {
    return format == AdFormat::Interstitial || format == AdFormat::Rewarded ||
           format == AdFormat::AppOpen;
}

/// The median of `values` (not empty).
double Median(std::vector<double> values) {
    // Sorts the by-value copy, so gaps_ keeps its order in time. The gaps 20, 40, 30 give 30; the
    // gaps 10, 20, 30, 60 give (20 + 30) / 2 = 25.
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

}  // namespace

AdFigures::AdFigures(platform::MediationSdk& sdk, const engine::ClockSource& clock)
    : sdk_(sdk),
      clock_(clock),
      decisions_(ads::AdController::AdDecisionDelegate::Bind<&AdFigures::OnDecision>(this)),
      startSeconds_(clock.RealSeconds()) {
    using platform::AdInfo;
    for (AdFormat format : kAllFormats) {
        // The lambdas below keep this reference. It stays valid because formats_ is a fixed-size
        // member and the class cannot be copied.
        Format& f = formats_[static_cast<std::size_t>(format)];
        Handlers& h = handlers_[static_cast<std::size_t>(format)];
        h.loaded = platform::AdInfoHandler::Lambda([&f](const std::string&, const AdInfo&) {
            ++f.requests;
            ++f.fills;
        });
        h.loadFailed = platform::AdLoadFailedHandler::Lambda(
            [&f](const std::string&, const platform::MediationError&) { ++f.requests; });
        h.displayed =
            platform::AdInfoHandler::Lambda([this, format](const std::string&, const AdInfo& info) {
                if (FirstOfShow(lastDisplayed_, format, info)) {
                    OnDisplayed(format);
                }
            });
        h.hidden = platform::AdInfoHandler::Lambda(
            [this, format, &f](const std::string&, const AdInfo& info) {
                if (FirstOfShow(lastHidden_, format, info)) {
                    ++f.closes;
                }
            });
        // A view reports no display: each ad it puts before the user pays once, and that is
        // its show.
        const bool view = !IsFullScreen(format);
        h.revenuePaid =
            platform::AdInfoHandler::Lambda([&f, view](const std::string&, const AdInfo& info) {
                f.revenue += info.revenue;
                f.shows += view ? 1 : 0;
            });
        // Comes after the five handlers are assigned, since it passes them to the SDK as they are
        // now.
        Subscribe(format, true);
    }
    reward_ = platform::AdRewardHandler::Lambda(
        [this](const std::string&, const platform::AdReward&, const AdInfo&) {
            ++formats_[static_cast<std::size_t>(AdFormat::Rewarded)].rewards;
        });
    sdk_.SubscribeRewardReceived(reward_);
    ads::AdController::SubscribeAdDecisionMethod(decisions_);
}

AdFigures::~AdFigures() {
    ads::AdController::UnsubscribeAdDecisionMethod(decisions_);
    for (AdFormat format : kAllFormats) {
        Subscribe(format, false);
    }
    sdk_.UnsubscribeRewardReceived(reward_);
}

// One function for both directions, so that whatever is subscribed is also unsubscribed. A new
// event added here is covered on both sides. Views skip Displayed and Hidden, which leaves those
// two handlers unused for them.
void AdFigures::Subscribe(AdFormat format, bool subscribe) {
    const Handlers& h = handlers_[static_cast<std::size_t>(format)];
    auto info = [&](AdInfoEvent event, const platform::AdInfoHandler& handler) {
        if (subscribe) {
            sdk_.SubscribeAdInfoEvent(format, event, handler);
        } else {
            sdk_.UnsubscribeAdInfoEvent(format, event, handler);
        }
    };
    info(AdInfoEvent::Loaded, h.loaded);
    info(AdInfoEvent::RevenuePaid, h.revenuePaid);
    if (IsFullScreen(format)) {
        info(AdInfoEvent::Displayed, h.displayed);
        info(AdInfoEvent::Hidden, h.hidden);
    }
    if (subscribe) {
        sdk_.SubscribeLoadFailed(format, h.loadFailed);
    } else {
        sdk_.UnsubscribeLoadFailed(format, h.loadFailed);
    }
}

bool AdFigures::FirstOfShow(std::array<std::uint64_t, kFormats>& last, AdFormat format,
                            const platform::AdInfo& info) {
    // Displays and closes come with separate `last` arrays, because both notifications of one show
    // may carry the same id. Ids 7, 7, 8 give true, false, true.
    std::uint64_t& seen = last[static_cast<std::size_t>(format)];
    // Show id 0: a network that names no show; each notification counts.
    if (info.showId != 0 && info.showId == seen) {
        return false;
    }
    seen = info.showId;
    return true;
}

void AdFigures::OnDisplayed(AdFormat format) {
    ++formats_[static_cast<std::size_t>(format)].shows;
    const double now = clock_.RealSeconds();
    // The flag is needed because a start at 0.0 s is a valid time. Gaps run across formats: an
    // interstitial at 10 s, a rewarded ad at 40 s and an app-open ad at 60 s give 30 and 20.
    if (anyFullScreen_) {
        gaps_.push_back(now - lastFullScreenStart_);
    }
    anyFullScreen_ = true;
    lastFullScreenStart_ = now;
}

// Keeps opportunities equal to shown plus the sum of all refusals. A deferral changes nothing
// here, or the same chance would be counted again when it is decided later.
void AdFigures::OnDecision(const ads::AdDecision& decision) {
    Format& f = formats_[static_cast<std::size_t>(decision.format)];
    switch (decision.verdict) {
        case ads::AdVerdict::Shown:
            ++f.opportunities;
            ++f.shown;
            break;
        case ads::AdVerdict::Refused:
            ++f.opportunities;
            ++f.refusals[ads::ToCode(decision.reason)];
            break;
        case ads::AdVerdict::Deferred:
            break;
    }
}

std::vector<std::string> AdFigures::Lines() const {
    std::vector<std::string> lines;
    for (AdFormat format : kAllFormats) {
        lines.push_back(Line(format));
    }
    lines.push_back(GapsLine());
    return lines;
}

std::string AdFigures::Line(AdFormat format) const {
    const Format& f = of(format);
    char line[256];
    std::snprintf(line, sizeof line,
                  "ads: %s requests %d, fills %d, shows %d, closes %d, rewards %d, revenue $%.6f",
                  platform::ToString(format), f.requests, f.fills, f.shows, f.closes, f.rewards,
                  f.revenue);
    return line;
}

std::string AdFigures::GapsLine() const {
    if (gaps_.empty()) {
        return "ads: between full-screen ads: none (fewer than two were shown)";
    }
    char line[256];
    // Neither the minimum nor the median is defined for an empty list, which the return above has
    // ruled out.
    std::snprintf(line, sizeof line,
                  "ads: between full-screen ads: min %.2f s, median %.2f s over %zu gaps",
                  *std::min_element(gaps_.begin(), gaps_.end()), Median(gaps_), gaps_.size());
    return line;
}

double AdFigures::GapMedian() const {
    return gaps_.empty() ? 0.0 : Median(gaps_);
}

}  // namespace app
