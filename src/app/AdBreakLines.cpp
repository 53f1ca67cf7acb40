/*
 * Narrows two notification streams to printable lines. Completion events must pass a source and a
 * prefix test, while ad decisions go through Line, whose empty result means that nothing is
 * printed. Both listeners are bound to this object's address, so the destructor has to remove them
 * before the members go.
 */
#include "app/AdBreakLines.h"

#include <string_view>
#include <utility>

namespace app {
namespace {

/// The completion events of the level loop: "Level_5_Completed".
constexpr std::string_view kCompletionEvent = "Level_";

}  // namespace

AdBreakLines::AdBreakLines(LineSink print)
    : print_(std::move(print)),
      events_(analytics::NamedEvents::Listener::Bind<&AdBreakLines::OnEvent>(this)),
      decisions_(ads::AdController::AdDecisionDelegate::Bind<&AdBreakLines::OnDecision>(this)) {
    analytics::NamedEvents::Subscribe(events_);
    ads::AdController::SubscribeAdDecisionMethod(decisions_);
}

AdBreakLines::~AdBreakLines() {
    ads::AdController::UnsubscribeAdDecisionMethod(decisions_);
    analytics::NamedEvents::Unsubscribe(events_);
}

std::string AdBreakLines::Line(const ads::AdDecision& decision) {
    if (decision.opportunity != ads::AdOpportunity::LevelBreak) {
        return {};
    }
    std::string line =
        "ad break: level " + std::to_string(decision.level) + " asks for an interstitial: ";
    if (decision.verdict == ads::AdVerdict::Shown) {
        return line + "shown";
    }
    return line + "refused (" + decision.reasonText + ")";
}

void AdBreakLines::OnEvent(analytics::NamedEventSource source, const std::string& name) {
    // Searching backwards from position 0 can match only there, which makes this a prefix test:
    // "Level_5_Completed" passes, "Bonus_Level_5" does not.
    if (source == analytics::NamedEventSource::EventFacade &&
        name.rfind(kCompletionEvent, 0) == 0) {
        print_("event: " + name);
    }
}

void AdBreakLines::OnDecision(const ads::AdDecision& decision) {
    const std::string line = Line(decision);
    if (!line.empty()) {
        print_(line);
    }
}

}  // namespace app
