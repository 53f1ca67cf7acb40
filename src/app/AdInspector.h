#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adpolicy/AdSwitchRules.h"
#include "adpolicy/AdSwitchesInForce.h"
#include "ads/AdDecision.h"
#include "ads/AdLayerState.h"
#include "analytics/FbRemoteValues.h"
#include "app/AdFigures.h"
#include "app/AdInvariants.h"
#include "app/AdTimeline.h"
#include "engine/DateTime.h"
#include "platform/RemoteConfigService.h"
#include "platform/UiDraw.h"

namespace app {

/// Where one format's ad stands, as the inspector shows it.
enum class AdFormatStage { None, Loading, Loaded, Showing };
const char* ToString(AdFormatStage stage);

/// Everything the inspector shows, read from the ad layer at one moment.
struct AdInspectorInput {
    ads::AdLayerState layer;
    /// The local date-time of the engine's clock (for the pacing marks).
    engine::DateTime now;
    /// Per format (indexed by platform::AdFormat): the last answer to a load was a fill that
    /// has not been shown yet.
    std::array<bool, 5> filled{};
    std::array<AdFigures::Format, 5> figures{};
    adpolicy::AdSwitchesInForce switches;
    adpolicy::AdSwitchRules rules;
    analytics::FbRemoteValuesState remote;
    /// What --remote-set answers over the remote-configuration file, key and text.
    platform::RemoteValueList remoteOverrides;
    /// The timeline's entries, oldest first.
    std::vector<AdTimelineEntry> timeline;
    /// The count of the ad layer's broken invariants ("invariants: 0 violations") and the line
    /// of each break, oldest first.
    std::string invariantsSummary;
    std::vector<std::string> violations;
};

/// What the player chose to see: whether the inspector is up, the format the timeline is
/// filtered to, and how many entries back from the newest the timeline is scrolled.
struct AdInspectorView {
    bool visible = false;
    std::optional<platform::AdFormat> filter;
    int scrollBack = 0;
    /// The remote value picked for editing: its row (RemoteKeys).
    std::size_t remoteRow = 0;
    /// The text typed for the picked value while it is being edited (RemoteValueEditor).
    std::optional<std::string> editText;
};

/// The stage of `format`: showing, else loading while the controller's flag is set, else
/// loaded after an unshown fill, else none.
AdFormatStage StageOf(const AdInspectorInput& input, platform::AdFormat format);

/// "Interstitial: loading, in flight yes, retry 2, paced, 12.5 s left" (with ", next retry at
/// game 41.0 s (in 4.0 s)" after the count while a retry load waits) and the figures line
/// below it, for each format in the order of platform::AdFormat.
std::vector<std::string> FormatRows(const AdInspectorInput& input);
/// One row per ad switch: "showInterstitialAd on (low-end set: low system memory)".
std::vector<std::string> SwitchRows(const AdInspectorInput& input);
/// The keys of the remote values the inspector shows and edits, in the order of its rows.
const std::vector<std::string>& RemoteKeys();
/// The text of the remote value of `key` as it reads now ("5", "true"); empty for a key that
/// is not one of RemoteKeys.
std::string RemoteValueText(const analytics::FbRemoteValuesState& values, const std::string& key);
/// One row per remote value with where it came from: "interstitialLevelGap 5 (default)",
/// "(fetched)", or "(overridden)" when an override (--remote-set, or an edit applied in the
/// inspector) answered the value it holds.
std::vector<std::string> RemoteRows(const AdInspectorInput& input);
/// The remote rows as the inspector shows them: the picked one marked "> ", the others
/// indented to line up; while it is edited the picked one shows the typed text with a cursor
/// and the keys that end the edit: "> interstitialLevelGap = 1_ (Enter applies, Esc drops)".
std::vector<std::string> RemoteEditRows(const AdInspectorInput& input, const AdInspectorView& view);
/// The timeline's entries of the view's format (all without a filter), at most `rows` of
/// them, ending `view.scrollBack` entries before the newest, newest last.
std::vector<std::string> TimelineRows(const AdInspectorInput& input, const AdInspectorView& view,
                                      std::size_t rows);

/// The last `rows` breaks of the ad layer's invariants, newest last; none without a break.
std::vector<std::string> ViolationRows(const AdInspectorInput& input, std::size_t rows);

/// The inspector's input now: the controller's state (a blank one without a controller), the
/// engine's date-time from `time`, the fills and entries of `timeline`, the `figures`, the ad
/// switches with their rules, the remote values and the breaks of `invariants`.
AdInspectorInput ReadAdInspectorInput(const AdTimeline& timeline, const AdFigures& figures,
                                      const engine::Time& time,
                                      const platform::RemoteValueList& remoteOverrides,
                                      const AdInvariants& invariants);

/// The view after the keys of one look at the window: the toggle shows or hides it; while it
/// is visible a filter key sets the filter (back to the newest entry) and scrolling moves a
/// page of `page` entries, never before the newest.
AdInspectorView ViewAfterKeys(AdInspectorView view, bool toggle, std::optional<int> filter,
                              int scrollPages, int page);

/// The inspector's panels over the screen of `canvas`, between its bands (the ad views at the
/// top and bottom); nothing when the view is not visible.
std::vector<platform::UiItem> BuildAdInspector(const AdInspectorInput& input,
                                               const AdInspectorView& view,
                                               const platform::UiCanvas& canvas);

/// The last answers to loads, from the timeline's notifications: a format is filled after a
/// Loaded notification not followed by a load failure, a display or a display failure.
std::array<bool, 5> FillsOfTimeline(const std::vector<AdTimelineEntry>& entries);

/// Adds each decision of the ad controller to `timeline` as a decision entry while it lives.
class AdDecisionsToTimeline {
  public:
    explicit AdDecisionsToTimeline(AdTimeline& timeline);
    ~AdDecisionsToTimeline();
    AdDecisionsToTimeline(const AdDecisionsToTimeline&) = delete;
    AdDecisionsToTimeline& operator=(const AdDecisionsToTimeline&) = delete;

    /// "level_break refused paced (paced: 12.50 s left of the interstitials' 30 s pause, counted
    /// from the last one's close)"; a show is "level_break shown". The format is the entry's own.
    static std::string Text(const ads::AdDecision& decision);

  private:
    void OnDecision(const ads::AdDecision& decision);

    AdTimeline& timeline_;
    ads::AdController::AdDecisionDelegate delegate_;
};

}  // namespace app
