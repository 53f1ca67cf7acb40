#pragma once

#include <functional>
#include <string>

#include "ads/AdController.h"
#include "analytics/NamedEvents.h"

namespace app {

/// The headless runner's lines for the level loop's completion events and ad breaks, as they
/// come:
///
///   event: Level_5_Completed
///   ad break: level 5 asks for an interstitial: refused (paced: 1.57 s left of the
///     interstitials' 30 s pause, counted from their start-up)
///   ad break: level 10 asks for an interstitial: shown
///
/// Built from the event facade's notice of each completion event it sends on
/// (analytics::NamedEvents) and the ad controller's decision at each level break
/// (ads::AdController::SubscribeAdDecisionMethod), whose level and reason it prints. It
/// subscribes to both while it lives. Main thread only.
class AdBreakLines {
  public:
    using LineSink = std::function<void(const std::string&)>;

    /// `print` outlives this object.
    explicit AdBreakLines(LineSink print);
    ~AdBreakLines();
    AdBreakLines(const AdBreakLines&) = delete;
    AdBreakLines& operator=(const AdBreakLines&) = delete;

    /// The "ad break:" line of `decision`; empty for a decision at another opportunity.
    static std::string Line(const ads::AdDecision& decision);

  private:
    void OnEvent(analytics::NamedEventSource source, const std::string& name);
    void OnDecision(const ads::AdDecision& decision);

    LineSink print_;
    analytics::NamedEvents::Listener events_;
    ads::AdController::AdDecisionDelegate decisions_;
};

}  // namespace app
