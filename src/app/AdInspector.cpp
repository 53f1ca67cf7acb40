/*
 * Builds the on-screen ad inspector from a snapshot and a view state. ReadAdInspectorInput gathers
 * the controller's state, the timeline, figures, switches and remote values into one
 * AdInspectorInput; ViewAfterKeys works the key presses into an AdInspectorView; BuildAdInspector
 * lays out both as UI items. The row builders in between read only what they are given, so they
 * can be called without a running controller. AdDecisionsToTimeline works separately, adding the
 * controller's decisions to the timeline that a later snapshot reads.
 */
#include "app/AdInspector.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/Time.h"

namespace app {
namespace {

using platform::AdFormat;
using platform::UiBox;
using platform::UiItem;

// The order here is that of the filter buttons and of the filter index in ViewAfterKeys: index 2
// is Interstitial, on the button labelled 3. Per-format arrays use Index, the enumerator's value,
// instead.
constexpr AdFormat kFormats[] = {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                                 AdFormat::Rewarded, AdFormat::AppOpen};
constexpr float kPadding = 6.0f;
const glm::vec4 kPanelColor{0.05f, 0.06f, 0.08f, 0.86f};
const glm::vec4 kTextColor{0.92f, 0.95f, 0.90f, 1.0f};
const glm::vec4 kTitleColor{1.0f, 0.85f, 0.35f, 1.0f};

std::size_t Index(AdFormat format) {
    return static_cast<std::size_t>(format);
}

// Text beyond 255 characters is cut off. The arguments go straight to snprintf, so a std::string
// has to be passed as c_str() and each type has to match its pattern.
std::string Format(const char* pattern, auto... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

/// The pause after a format's pacing mark; none for a format the controller does not pace.
std::optional<double> PauseOf(const ads::AdLayerState& layer, AdFormat format) {
    // No value means that pacing does not apply, which differs from a pause of 0 seconds, where
    // the format is paced but may show at once.
    switch (format) {
        case AdFormat::Interstitial:
            return layer.interstitialDelaySeconds;
        case AdFormat::Rewarded:
            return layer.rewardedDelaySeconds;
        default:
            return std::nullopt;
    }
}

std::string PacingText(const AdInspectorInput& input, AdFormat format) {
    const ads::AdLayerState::Format& f = input.layer.of(format);
    const std::optional<double> pause = PauseOf(input.layer, format);
    if (!pause) {
        return "not paced";
    }
    // The minimum date stands for a mark that was never set, so it is tested before any time is
    // subtracted from it.
    if (f.pacingMark == engine::DateTime::MinValue()) {
        return "no mark, may show";
    }
    // With a pause of 30 s and a mark 5.2 s old this gives "paced, 24.8 s left". Exactly 0 left
    // already counts as passed.
    const double left = *pause - input.now.SecondsSince(f.pacingMark);
    return left > 0.0 ? Format("paced, %.1f s left", left) : std::string("pacing passed, may show");
}

/// ", next retry at game 41.0 s (in 4.0 s)" while a retry load waits; empty otherwise.
std::string RetryText(const ads::AdLayerState& layer, AdFormat format) {
    const std::optional<double>& due = layer.of(format).retryDue;
    if (!due) {
        return {};
    }
    // The clamp keeps an overdue retry from showing a negative wait: due at 41.0 with the game at
    // 41.5 reads "in 0.0 s".
    return Format(", next retry at game %.1f s (in %.1f s)", *due,
                  std::max(*due - layer.gameSeconds, 0.0));
}

UiItem Panel(UiBox box) {
    UiItem item;
    item.kind = UiItem::Kind::Box;
    item.box = box;
    item.color = kPanelColor;
    item.corner = 6.0f;
    return item;
}

UiItem Title(UiBox box, std::string text, float textPixels) {
    UiItem item;
    item.kind = UiItem::Kind::Text;
    item.box = box;
    item.color = kTitleColor;
    item.text = std::move(text);
    item.textPixels = textPixels + 1.0f;
    item.wrap = true;
    item.padding = kPadding;
    return item;
}

UiItem Rows(UiBox box, std::vector<std::string> rows, float textPixels) {
    UiItem item;
    item.kind = UiItem::Kind::List;
    item.box = box;
    item.color = kTextColor;
    item.rows = std::move(rows);
    item.textPixels = textPixels;
    item.padding = kPadding;
    return item;
}

UiItem FilterButton(UiBox box, const std::string& label, bool pressed, float textPixels) {
    UiItem item;
    item.kind = UiItem::Kind::Button;
    item.box = box;
    item.color = pressed ? glm::vec4{1.0f, 0.85f, 0.35f, 1.0f} : glm::vec4{0.35f, 0.4f, 0.5f, 1.0f};
    item.corner = 4.0f;
    item.outline = 1.0f;
    item.text = label;
    item.textPixels = textPixels - 1.0f;
    item.pressed = pressed;
    return item;
}

/// Text at `textPixels` on lines `textPixels * 1.3` apart.
struct Type {
    float text = 15.0f;
    float row() const { return text * 1.3f; }
};

/// A titled section of `rows` from `top`, `width` wide, at most `maxHeight` high; returns the
/// y below it.
float Section(std::vector<UiItem>& items, Type type, UiBox area, const std::string& title,
              std::vector<std::string> rows) {
    const float left = area.min.x;
    const float top = area.min.y;
    const float right = area.max.x;
    // One line more than the rows, for the title, plus padding above and below, cut to the area's
    // height. At text size 10 a line is 13 high, so 4 rows take 5 * 13 + 12 = 77, and the next
    // section starts 81 below this one's top.
    const float height =
        std::min(type.row() * static_cast<float>(rows.size() + 1) + 2.0f * kPadding,
                 area.max.y - area.min.y);
    items.push_back(Panel({{left, top}, {right, top + height}}));
    items.push_back(Title({{left, top}, {right, top + type.row() + kPadding}}, title, type.text));
    items.push_back(
        Rows({{left, top + type.row() + 2.0f}, {right, top + height}}, std::move(rows), type.text));
    return top + height + 4.0f;
}

}  // namespace

const char* ToString(AdFormatStage stage) {
    switch (stage) {
        case AdFormatStage::None:
            return "none";
        case AdFormatStage::Loading:
            return "loading";
        case AdFormatStage::Loaded:
            return "loaded";
        case AdFormatStage::Showing:
            return "showing";
    }
    // Reached only by a value outside the enumerators.
    return "none";
}

// The order of the tests decides when several are true. A format that shows one ad while it loads
// the next reads "showing", and a load in flight hides an earlier fill. The fill comes from the
// timeline, as FillsOfTimeline works it out.
AdFormatStage StageOf(const AdInspectorInput& input, AdFormat format) {
    const ads::AdLayerState::Format& f = input.layer.of(format);
    if (f.showing) {
        return AdFormatStage::Showing;
    }
    if (f.loadInFlight) {
        return AdFormatStage::Loading;
    }
    return input.filled[Index(format)] ? AdFormatStage::Loaded : AdFormatStage::None;
}

// Gives two rows per format, state and then counts, and one closing row for the whole ad layer: 5
// * 2 + 1 = 11 rows. The section's height follows from that number.
std::vector<std::string> FormatRows(const AdInspectorInput& input) {
    std::vector<std::string> rows;
    for (const AdFormat format : kFormats) {
        const ads::AdLayerState::Format& f = input.layer.of(format);
        rows.push_back(Format("%s: %s, in flight %s, retry %d%s, %s", platform::ToString(format),
                              ToString(StageOf(input, format)), f.loadInFlight ? "yes" : "no",
                              static_cast<int>(f.retryAttempt),
                              RetryText(input.layer, format).c_str(),
                              PacingText(input, format).c_str()));
        const AdFigures::Format& n = input.figures[Index(format)];
        rows.push_back(
            Format("   requests %d, fills %d, shows %d, closes %d, rewards %d, "
                   "$%.6f, chances %d, shown %d",
                   n.requests, n.fills, n.shows, n.closes, n.rewards, n.revenue, n.opportunities,
                   n.shown));
    }
    rows.push_back(Format("SDK initialised %s, screen taken %s, app-open skips next %s",
                          input.layer.sdkInitialized ? "yes" : "no",
                          input.layer.screenTaken ? "yes" : "no",
                          input.layer.adWasShowing ? "yes" : "no"));
    return rows;
}

std::vector<std::string> SwitchRows(const AdInspectorInput& input) {
    const adpolicy::AdSwitchesInForce& s = input.switches;
    const adpolicy::AdSwitchRules& r = input.rules;
    // Puts the rule that set a switch after its value, so that a value forced by policy can be
    // told from one that no rule touched.
    const auto row = [](const char* name, const std::string& value, const std::string& rule) {
        return std::string(name) + " " + value + " (" + (rule.empty() ? "no policy rule" : rule) +
               ")";
    };
    return {
        Format("isLowEndDevice %s, limitAds %s", OnOff(s.isLowEndDevice), OnOff(s.limitAds)),
        row("showBannerAd", OnOff(s.showBannerAd), r.showBannerAd),
        row("showAdaptiveBannerAd", OnOff(s.showAdaptiveBannerAd), r.showAdaptiveBannerAd),
        row("showNativeBannerAd", OnOff(s.showNativeBannerAd), r.showNativeBannerAd),
        row("showStaticAd", OnOff(s.showStaticAd), r.showStaticAd),
        row("showInterstitialAd", OnOff(s.showInterstitialAd), r.showInterstitialAd),
        row("showRewardedAd", OnOff(s.showRewardedAd), r.showRewardedAd),
        row("showRewardedInterstitialAd", OnOff(s.showRewardedInterstitialAd),
            r.showRewardedInterstitialAd),
        row("showApplovinAppOpen", OnOff(s.showApplovinAppOpen), r.showApplovinAppOpen),
        row("showAdmobAppOpen", OnOff(s.showAdmobAppOpen), r.showAdmobAppOpen),
        row("adDelay", std::to_string(s.adDelay) + " s", r.adDelay),
    };
}

// The order matters: RemoteRows makes one row per key in this order, and RemoteEditRows uses the
// row number to find the key again. A key added here also needs a branch in RemoteValueText, which
// otherwise returns an empty text for it.
const std::vector<std::string>& RemoteKeys() {
    static const std::vector<std::string> keys = {"interstitialLevelGap", "interGap10Onward",
                                                  "bannerAdEnabled", "openAdEnabled"};
    return keys;
}

std::string RemoteValueText(const analytics::FbRemoteValuesState& values, const std::string& key) {
    const auto truth = [](bool b) { return std::string(b ? "true" : "false"); };
    if (key == "interstitialLevelGap") {
        return std::to_string(values.interstitialLevelGap);
    }
    if (key == "interGap10Onward") {
        return std::to_string(values.interGap10Onward);
    }
    if (key == "bannerAdEnabled") {
        return truth(values.bannerAdEnabled);
    }
    if (key == "openAdEnabled") {
        return truth(values.openAdEnabled);
    }
    return {};
}

std::vector<std::string> RemoteRows(const AdInspectorInput& input) {
    // A value moves off its default only through the remote fetch's handlers.
    const analytics::FbRemoteValuesState defaults;
    std::vector<std::string> rows;
    for (const std::string& key : RemoteKeys()) {
        const std::string text = RemoteValueText(input.remote, key);
        // An override that the value holds is where it came from; the handlers read a number
        // or a truth value from the override's text, so the text is compared as the value
        // reads.
        const bool overridden = std::any_of(
            input.remoteOverrides.begin(), input.remoteOverrides.end(), [&](const auto& entry) {
                return entry.first == key && entry.second.StringValue() == text;
            });
        // An override is tested first, so one that repeats the default still reads "overridden".
        // Without a matching override, a value equal to the default reads "default", and only a
        // differing one reads "fetched".
        const char* source = overridden                               ? "overridden"
                             : text == RemoteValueText(defaults, key) ? "default"
                                                                      : "fetched";
        std::string row = key;
        row += " ";
        row += text;
        row += " (";
        row += source;
        row += ")";
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> RemoteEditRows(const AdInspectorInput& input,
                                        const AdInspectorView& view) {
    std::vector<std::string> rows = RemoteRows(input);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Unselected rows are indented by two spaces, the width of the "> " marker, so that the
        // names line up. A selection past the last row marks none.
        if (i != view.remoteRow) {
            rows[i] = "  " + rows[i];
        } else if (view.editText) {
            // While editing, the whole row is replaced by the typed text, so the value in force
            // and its source are out of sight until the edit ends.
            rows[i] =
                "> " + RemoteKeys()[i] + " = " + *view.editText + "_ (Enter applies, Esc drops)";
        } else {
            rows[i] = "> " + rows[i];
        }
    }
    return rows;
}

// Picks a window of at most `rows` entries, counted from the newest end. With 20 entries kept, 5
// scrolled back and room for 10, end is 15 and begin is 5, so entries 5 to 14 are shown, oldest
// first. Only pointers into input.timeline are collected, and they are not used beyond this call.
std::vector<std::string> TimelineRows(const AdInspectorInput& input, const AdInspectorView& view,
                                      std::size_t rows) {
    std::vector<const AdTimelineEntry*> kept;
    for (const AdTimelineEntry& entry : input.timeline) {
        // With a filter set, an entry that belongs to no format is dropped as well, as an empty
        // optional never equals a set one.
        if (!view.filter || entry.format == view.filter) {
            kept.push_back(&entry);
        }
    }
    // A negative scroll counts as 0 and one beyond the list as its length, so end cannot wrap
    // below zero. Scrolled back the whole way, the list is empty.
    const std::size_t back =
        std::min(static_cast<std::size_t>(std::max(view.scrollBack, 0)), kept.size());
    const std::size_t end = kept.size() - back;
    const std::size_t begin = end > rows ? end - rows : 0;
    std::vector<std::string> lines;
    for (std::size_t i = begin; i < end; ++i) {
        lines.push_back(kept[i]->Line());
    }
    return lines;
}

std::vector<UiItem> BuildAdInspector(const AdInspectorInput& input, const AdInspectorView& view,
                                     const platform::UiCanvas& canvas) {
    std::vector<UiItem> items;
    if (!view.visible) {
        return items;
    }
    // Between the bands of the ad views, at a size that fits the rows of a narrow window.
    const float left = 6.0f;
    // The lower limits keep the boxes from turning inside out in a very small window, at the price
    // of running past its edge.
    const float width = std::max(canvas.screen.x - 12.0f, 100.0f);
    const float right = left + width;
    const float bottom = std::max(canvas.screen.y - canvas.bottom - 6.0f, canvas.top + 100.0f);
    // The text size follows the width: 720 or more gives 15, 480 gives 10, and 432 or less stays
    // at 9.
    const Type type{std::clamp(width / 48.0f, 9.0f, 15.0f)};
    float top = canvas.top + 6.0f;
    top = Section(items, type, {{left, top}, {right, bottom}},
                  "Ad inspector: A closes, 0-5 filter, J/K scroll, Up/Down pick a remote value, "
                  "Enter edits/applies, Esc drops",
                  FormatRows(input));
    const float half = (width - 4.0f) / 2.0f;
    // Both columns start at the same top, so top must not move until the second is placed. What
    // follows goes below the left column, which is never the shorter one: 11 switch rows against 4
    // remote values, under the same height limit.
    const float below = Section(items, type, {{left, top}, {left + half, bottom}}, "Ad switches",
                                SwitchRows(input));
    Section(items, type, {{left + half + 4.0f, top}, {right, bottom}}, "Remote values",
            RemoteEditRows(input, view));
    top = below;
    if (!input.violations.empty()) {
        // Breaks are rare and matter: the last few, above the timeline, in the summary's words.
        top = Section(items, type, {{left, top}, {right, bottom}}, input.invariantsSummary,
                      ViolationRows(input, 3));
    }

    // The filter's buttons, one per key: 0 all, 1 to 5 the formats.
    const float buttonWidth = width / 6.0f - 4.0f;
    const float buttonHeight = type.row() + 6.0f;
    const auto button = [&](int i, const std::string& label, bool pressed) {
        // Each step is width / 6 + 0.8, so the sixth button ends exactly at the right edge. For a
        // width of 480 the buttons are 76 wide, and the last runs from 404 to 480.
        const float x = left + static_cast<float>(i) * (buttonWidth + 4.8f);
        items.push_back(FilterButton({{x, top}, {x + buttonWidth, top + buttonHeight}}, label,
                                     pressed, type.text));
    };
    button(0, "0 all", !view.filter);
    for (int i = 0; i < 5; ++i) {
        button(i + 1, std::to_string(i + 1) + " " + platform::ToString(kFormats[i]),
               view.filter == kFormats[i]);
    }
    top += buttonHeight + 4.0f;
    // At least three lines high, even where the sections above have used up the space and the
    // timeline then passes the bottom.
    const float tall = std::max(bottom - top, 3.0f * type.row());
    // Takes off the padding and the title line and rounds down to whole rows, at least one. At a
    // line height of 13 and a box 160 high, (160 - 12) / 13 - 1 is about 10.4, so 10 rows.
    const auto rows =
        static_cast<std::size_t>(std::max((tall - 2.0f * kPadding) / type.row() - 1.0f, 1.0f));
    const std::string title =
        Format("Timeline, %s, %d back (J older, K newer)",
               view.filter ? platform::ToString(*view.filter) : "all formats", view.scrollBack);
    Section(items, type, {{left, top}, {right, top + tall}}, title,
            TimelineRows(input, view, rows));
    return items;
}

// Replays the notifications in list order, and the last relevant one for a format decides.
// "Loaded" followed by "Displayed" ends as false, because showing uses up the fill; a further
// "Loaded" makes it true again. Entries of another kind, without a format or with another opening
// word change nothing. The test relies on each text opening with the event's name, so renaming one
// in the timeline breaks it here.
std::array<bool, 5> FillsOfTimeline(const std::vector<AdTimelineEntry>& entries) {
    std::array<bool, 5> filled{};
    for (const AdTimelineEntry& entry : entries) {
        if (entry.kind != AdTimelineEntry::Kind::Notification || !entry.format) {
            continue;
        }
        const std::string& text = entry.text;
        const auto starts = [&](const char* word) { return text.rfind(word, 0) == 0; };
        if (starts("LoadFailed") || starts("Displayed") || starts("DisplayFailed")) {
            filled[Index(*entry.format)] = false;
        } else if (starts("Loaded")) {
            filled[Index(*entry.format)] = true;
        }
    }
    return filled;
}

std::vector<std::string> ViolationRows(const AdInspectorInput& input, std::size_t rows) {
    const std::vector<std::string>& all = input.violations;
    // Compared before subtracting, as the unsigned difference would wrap for a short list. Five
    // violations and 3 rows give begin = 2, the last three in their order.
    const std::size_t begin = all.size() > rows ? all.size() - rows : 0;
    return {all.begin() + static_cast<std::ptrdiff_t>(begin), all.end()};
}

AdInspectorInput ReadAdInspectorInput(const AdTimeline& timeline, const AdFigures& figures,
                                      const engine::Time& time,
                                      const platform::RemoteValueList& remoteOverrides,
                                      const AdInvariants& invariants) {
    AdInspectorInput input;
    // Without a controller the layer keeps its default state, and the rest of the snapshot is
    // still filled in.
    if (const ads::AdController* controller = ads::AdController::instance.Get()) {
        input.layer = controller->LayerState();
    }
    input.now = time.Now();
    input.timeline = timeline.Entries();
    // Has to follow the line above, since it reads the timeline already stored in the snapshot.
    // Rows and fills therefore come from the same entries.
    input.filled = FillsOfTimeline(input.timeline);
    for (const AdFormat format : kFormats) {
        input.figures[Index(format)] = figures.of(format);
    }
    input.switches = adpolicy::AdSwitchesInForce::Now();
    input.rules = adpolicy::AdSwitchRules::Current();
    input.remote = analytics::FbRemoteValues::state_;
    input.remoteOverrides = remoteOverrides;
    input.invariantsSummary = invariants.SummaryLine();
    for (const AdInvariants::Violation& v : invariants.violations()) {
        input.violations.push_back(v.Line());
    }
    return input;
}

AdInspectorView ViewAfterKeys(AdInspectorView view, bool toggle, std::optional<int> filter,
                              int scrollPages, int page) {
    // The toggle comes first, so keys pressed together with the opening one already take effect.
    // While hidden, filter and scroll stay as they were and are there again at the next opening.
    if (toggle) {
        view.visible = !view.visible;
    }
    if (!view.visible) {
        return view;
    }
    if (filter) {
        // An index outside 0 to 4 selects all formats. The scroll starts over because the old
        // offset counted entries of another selection.
        view.filter =
            *filter < 0 || *filter >= 5 ? std::nullopt : std::optional<AdFormat>(kFormats[*filter]);
        view.scrollBack = 0;
    }
    // Positive pages go towards older entries, and the newest end stops at 0: from 5 back, one
    // page of 10 towards newer gives 0. There is no upper limit here; TimelineRows applies it when
    // it knows the number of entries.
    view.scrollBack = std::max(view.scrollBack + scrollPages * page, 0);
    return view;
}

AdDecisionsToTimeline::AdDecisionsToTimeline(AdTimeline& timeline)
    : timeline_(timeline),
      delegate_(
          ads::AdController::AdDecisionDelegate::Bind<&AdDecisionsToTimeline::OnDecision>(this)) {
    // Subscribes in the body, once timeline_ is bound, because OnDecision writes to it. The
    // timeline has to outlive this object.
    ads::AdController::SubscribeAdDecisionMethod(delegate_);
}

AdDecisionsToTimeline::~AdDecisionsToTimeline() {
    ads::AdController::UnsubscribeAdDecisionMethod(delegate_);
}

std::string AdDecisionsToTimeline::Text(const ads::AdDecision& decision) {
    std::string text =
        std::string(ads::ToCode(decision.opportunity)) + " " + ads::ToCode(decision.verdict);
    // A shown ad has no reason code worth repeating after its verdict. A paced refusal at a level
    // break begins "level_break refused paced (", followed by the controller's own explanation.
    if (decision.reason != ads::AdReason::kShown) {
        text += std::string(" ") + ads::ToCode(decision.reason);
    }
    if (!decision.reasonText.empty()) {
        text += " (" + decision.reasonText + ")";
    }
    return text;
}

void AdDecisionsToTimeline::OnDecision(const ads::AdDecision& decision) {
    timeline_.Add(AdTimelineEntry::Kind::Decision, decision.format, Text(decision));
}

}  // namespace app
