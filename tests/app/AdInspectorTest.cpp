/*
 * Checks the ad inspector overlay from its input data up to its drawn items. Several tests fill an
 * AdInspectorInput by hand, change a part of it and compare the text rows built from it, with no
 * SDK or controller involved. Others feed key presses through the view state, which holds
 * visibility, filter and scroll position, or build the whole panel and look through its items. The
 * last two cover how a controller's decisions become timeline entries, once through a live
 * subscription and once for the wording alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdControllerFixture.h"
#include "app/AdInspector.h"
#include "app/KeyActions.h"

namespace {

using app::AdFormatStage;
using app::AdInspectorInput;
using app::AdInspectorView;
using app::AdTimelineEntry;
using platform::AdFormat;
using platform::CharacterKey;
using Kind = AdTimelineEntry::Kind;

// The enumerator's number is the index into figures and filled, and it also places the rows: two
// per format puts Interstitial, number 2, at rows[4] and rows[5]. Reordering the enum would move
// the fixed row numbers used below.
std::size_t Index(AdFormat format) {
    return static_cast<std::size_t>(format);
}

// Frame and times follow from seq, so a line can be predicted: seq 12 gives frame 120 and 12.00 s
// on both clocks.
AdTimelineEntry Entry(std::uint64_t seq, Kind kind, std::optional<AdFormat> format,
                      std::string text) {
    AdTimelineEntry entry;
    entry.seq = seq;
    entry.frame = static_cast<std::int64_t>(seq * 10);
    entry.gameSeconds = static_cast<double>(seq);
    entry.realSeconds = static_cast<double>(seq);
    entry.kind = kind;
    entry.format = format;
    entry.text = std::move(text);
    return entry;
}

/// An interstitial paced 30 s from a mark 10 s ago, after two failed loads.
AdInspectorInput Fixture() {
    AdInspectorInput input;
    // Ten seconds after the pacing mark set below, so 30.0 - 10.0 leaves the 20.0 s that the rows
    // state.
    input.now = engine::DateTime::FromCivil(2026, 5, 1, 12, 0, 40.0);
    input.layer.sdkInitialized = true;
    input.layer.interstitialDelaySeconds = 30.0;
    input.layer.rewardedDelaySeconds = 20.0;
    auto& inter = input.layer.of(AdFormat::Interstitial);
    inter.retryAttempt = 2;
    inter.pacingMark = engine::DateTime::FromCivil(2026, 5, 1, 12, 0, 30.0);
    input.figures[Index(AdFormat::Interstitial)].requests = 3;
    input.figures[Index(AdFormat::Interstitial)].fills = 1;
    return input;
}

TEST(AdInspector, EachFormatRowStatesItsStageFlightRetryAndPacing) {
    struct Case {
        const char* name;
        bool inFlight;
        bool showing;
        bool filled;
        AdFormatStage stage;
        std::string row;
    };
    const std::string pacing = "retry 2, paced, 20.0 s left";
    // The three flags are set independently, and the last case sets them together: the stage is
    // then showing, while the row still reports the load in flight.
    const Case cases[] = {
        {"nothing", false, false, false, AdFormatStage::None,
         "Interstitial: none, in flight no, " + pacing},
        {"loading", true, false, false, AdFormatStage::Loading,
         "Interstitial: loading, in flight yes, " + pacing},
        {"loaded", false, false, true, AdFormatStage::Loaded,
         "Interstitial: loaded, in flight no, " + pacing},
        {"showing beats a fill and a load", true, true, true, AdFormatStage::Showing,
         "Interstitial: showing, in flight yes, " + pacing},
    };
    for (const Case& c : cases) {
        AdInspectorInput input = Fixture();
        input.layer.of(AdFormat::Interstitial).loadInFlight = c.inFlight;
        input.layer.of(AdFormat::Interstitial).showing = c.showing;
        input.filled[Index(AdFormat::Interstitial)] = c.filled;
        EXPECT_EQ(app::StageOf(input, AdFormat::Interstitial), c.stage) << c.name;
        const std::vector<std::string> rows = app::FormatRows(input);
        // Two rows per format (its state, its figures), in the order of the formats.
        ASSERT_EQ(rows.size(), 11u) << c.name;
        EXPECT_EQ(rows[4], c.row) << c.name;
        EXPECT_EQ(rows[5].rfind("   requests 3, fills 1, shows 0", 0), 0u) << rows[5];
    }
}

TEST(AdInspector, PacingPassedUnmarkedAndUnpacedFormatsSayWhetherTheyMayShow) {
    AdInspectorInput input = Fixture();
    // Moves now to 35 s after the mark, past the 30 s delay.
    input.now = input.now.AddSeconds(25.0);
    const std::vector<std::string> rows = app::FormatRows(input);
    EXPECT_NE(rows[4].find("retry 2, pacing passed, may show"), std::string::npos) << rows[4];
    EXPECT_NE(rows[6].find("Rewarded: none, in flight no, retry 0, no mark, may show"),
              std::string::npos)
        << rows[6];
    EXPECT_NE(rows[8].find("AppOpen: none, in flight no, retry 0, not paced"), std::string::npos)
        << rows[8];
}

TEST(AdInspector, AWaitingRetryShowsItsGameTimeAndTheSecondsToIt) {
    AdInspectorInput input = Fixture();
    input.layer.gameSeconds = 37.25;
    // 4.0 s ahead of the game clock. 41.25 lies exactly halfway between two printed tenths and
    // comes out as 41.2.
    input.layer.of(AdFormat::Interstitial).retryDue = 41.25;
    EXPECT_NE(app::FormatRows(input)[4].find(
                  "retry 2, next retry at game 41.2 s (in 4.0 s), paced, 20.0 s left"),
              std::string::npos)
        << app::FormatRows(input)[4];
    // Due in this frame: the retry has not run yet, and is not said to be in the past.
    input.layer.gameSeconds = 41.5;
    EXPECT_NE(app::FormatRows(input)[4].find("(in 0.0 s)"), std::string::npos);
}

TEST(AdInspector, SwitchesNameTheirRuleAndRemoteValuesTheirSource) {
    AdInspectorInput input = Fixture();
    input.switches.showInterstitialAd = false;
    input.switches.showRewardedAd = true;
    input.rules.showInterstitialAd = "low-end set: low system memory";
    // Assigning the value is all it takes here for the row to say fetched; interGap10Onward, left
    // alone, keeps 2 and says default.
    input.remote.interstitialLevelGap = 3;
    const std::vector<std::string> switches = app::SwitchRows(input);
    EXPECT_EQ(switches[5], "showInterstitialAd off (low-end set: low system memory)");
    EXPECT_EQ(switches[6], "showRewardedAd on (no policy rule)");
    const std::vector<std::string> remote = app::RemoteRows(input);
    EXPECT_EQ(remote[0], "interstitialLevelGap 3 (fetched)");
    EXPECT_EQ(remote[1], "interGap10Onward 2 (default)");

    // --remote-set: the value it answered is marked so, one it has not reached yet is not.
    input.remoteOverrides = {{"interstitialLevelGap", platform::RemoteValue("3")},
                             {"bannerAdEnabled", platform::RemoteValue("false")}};
    // An override counts only once the value agrees with it: 3 is already in place, while
    // bannerAdEnabled is still true against an override of false and keeps its default mark.
    const std::vector<std::string> overridden = app::RemoteRows(input);
    EXPECT_EQ(overridden[0], "interstitialLevelGap 3 (overridden)");
    EXPECT_EQ(overridden[2], "bannerAdEnabled true (default)");
    input.remote.bannerAdEnabled = false;
    EXPECT_EQ(app::RemoteRows(input)[2], "bannerAdEnabled false (overridden)");
}

TEST(AdInspector, TheTimelineFiltersByFormatAndScrollsBackFromTheNewest) {
    AdInspectorInput input = Fixture();
    for (std::uint64_t i = 1; i <= 12; ++i) {
        // Entry 1 belongs to no format and so appears only without a filter. Of the rest, the even
        // ones are interstitials and the odd ones, 3 to 11, banners.
        const std::optional<AdFormat> format =
            i == 1
                ? std::nullopt
                : std::optional<AdFormat>(i % 2 == 0 ? AdFormat::Interstitial : AdFormat::Banner);
        input.timeline.push_back(Entry(i, i % 3 == 0 ? Kind::Decision : Kind::Call, format,
                                       "entry " + std::to_string(i)));
    }
    struct Case {
        std::optional<AdFormat> filter;
        int scrollBack;
        std::vector<std::uint64_t> seqs;
    };
    // The filter applies first, and scrollBack then counts entries that passed it, back from the
    // newest. Interstitials are 2 to 12 in even steps; going back 2 drops 10 and 12, and the last
    // four left are 2, 4, 6 and 8. Going back 4 among five banners leaves entry 3, and 40 leaves
    // nothing.
    const Case cases[] = {
        {std::nullopt, 0, {9, 10, 11, 12}},
        {std::nullopt, 3, {6, 7, 8, 9}},
        {AdFormat::Interstitial, 0, {6, 8, 10, 12}},
        {AdFormat::Interstitial, 2, {2, 4, 6, 8}},
        {AdFormat::Banner, 4, {3}},
        {AdFormat::Banner, 40, {}},
        {AdFormat::AppOpen, 0, {}},
    };
    for (const Case& c : cases) {
        const AdInspectorView view{true, c.filter, c.scrollBack, 0, std::nullopt};
        std::vector<std::string> expected;
        for (const std::uint64_t seq : c.seqs) {
            // Entries were added in order from seq 1, so seq - 1 is the position. Line() supplies
            // the expected wording, which is itself checked once after the loop.
            expected.push_back(input.timeline[seq - 1].Line());
        }
        EXPECT_EQ(app::TimelineRows(input, view, 4), expected)
            << (c.filter ? platform::ToString(*c.filter) : "all") << " back " << c.scrollBack;
    }
    // The line carries frame, game time and thread.
    EXPECT_EQ(
        app::TimelineRows(input, {true, AdFormat::Interstitial, 0, 0, std::nullopt}, 1).front(),
        "#12 frame 120, game 12.00 s, real 12.00 s, main, decision Interstitial: entry 12");
}

TEST(AdInspector, KeysToggleTheOverlayAndSetItsFilterOnlyWhileItIsUp) {
    EXPECT_EQ(app::ActionOfKey(CharacterKey('A')), app::KeyAction::AdInspector);
    // -1 asks for all formats, which differs from an empty result, the mark of a key that is no
    // filter. Key 3 gives 2, one less than its digit.
    EXPECT_EQ(app::InspectorFilterOf(CharacterKey('0')), -1);
    EXPECT_EQ(app::InspectorFilterOf(CharacterKey('3')), 2);
    EXPECT_EQ(app::InspectorFilterOf(CharacterKey('6')), std::nullopt);

    // Stands for one batch of keys: the presses are first summed up into requests and then applied
    // to the view together, with 10 entries to a scroll step.
    const auto after = [](AdInspectorView view, std::vector<platform::Key> keys) {
        const app::KeyRequests r = app::RequestsOfKeys(keys);
        return app::ViewAfterKeys(view, r.toggleInspector, r.inspectorFilter, r.inspectorScroll,
                                  10);
    };
    AdInspectorView view = after({}, {CharacterKey('3')});
    EXPECT_FALSE(view.visible);
    EXPECT_EQ(view.filter, std::nullopt) << "a filter key with the inspector down does nothing";

    // The toggle takes effect before the filter and the scroll of the same batch, or they would be
    // ignored as in the step before. Two presses of j make 2 x 10 = 20.
    view =
        after(view, {CharacterKey('a'), CharacterKey('3'), CharacterKey('j'), CharacterKey('j')});
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.filter, AdFormat::Interstitial);
    EXPECT_EQ(view.scrollBack, 20);

    view = after(view, {CharacterKey('k'), CharacterKey('k'), CharacterKey('k')});
    EXPECT_EQ(view.scrollBack, 0) << "never scrolled past the newest entry";

    // The new filter resets the position before the scroll is added, although j came first in the
    // batch; the other order would give 0.
    view = after(view, {CharacterKey('j'), CharacterKey('5')});
    EXPECT_EQ(view.filter, AdFormat::AppOpen);
    EXPECT_EQ(view.scrollBack, 10);
    view = after(view, {CharacterKey('0')});
    EXPECT_EQ(view.filter, std::nullopt);
    EXPECT_EQ(view.scrollBack, 0) << "a new filter starts at the newest entry";

    view = after(view, {CharacterKey('a'), CharacterKey('a'), CharacterKey('a')});
    EXPECT_FALSE(view.visible) << "three presses flip it three times";
    EXPECT_TRUE(app::BuildAdInspector(Fixture(), view, glm::vec2(1280.0f, 900.0f)).empty());
}

TEST(AdInspector, ThePanelsHoldTheRowsShowTheFilterAndStayBetweenTheBands) {
    AdInspectorInput input = Fixture();
    input.timeline.push_back(Entry(1, Kind::Call, AdFormat::Interstitial, "LoadInterstitial"));
    // The canvas is 900 high with 50 kept free at the top and 90 at the bottom, so items must lie
    // between y 50 and 900 - 90 = 810.
    const std::vector<platform::UiItem> items =
        app::BuildAdInspector(input, {true, AdFormat::Rewarded, 0, 0, std::nullopt},
                              platform::UiCanvas({480.0f, 900.0f}, 50.0f, 90.0f));
    std::vector<std::string> pressed;
    bool formatsListed = false;
    bool timelineEmpty = false;
    for (const platform::UiItem& item : items) {
        // Collects each pressed button, so the check after the loop also fails if a second filter
        // looks chosen. The label's 4 is the key for format number 3.
        if (item.kind == platform::UiItem::Kind::Button && item.pressed) {
            pressed.push_back(item.text);
        }
        if (item.kind == platform::UiItem::Kind::List && item.rows == app::FormatRows(input)) {
            formatsListed = true;
        }
        timelineEmpty =
            timelineEmpty || (item.kind == platform::UiItem::Kind::List && item.rows.empty());
        // Clear of the ad views' bands at the top and bottom.
        EXPECT_LE(item.box.max.x, 480.0f);
        EXPECT_GE(item.box.min.y, 50.0f);
        EXPECT_LE(item.box.max.y, 810.0f);
    }
    EXPECT_EQ(pressed, std::vector<std::string>{"4 Rewarded"});
    EXPECT_TRUE(formatsListed);
    EXPECT_TRUE(timelineEmpty) << "the one entry is an interstitial's, filtered out";
}

TEST(AdInspector, BreaksOfTheInvariantsShowAboveTheTimelineOnlyWhenThereAreAny) {
    AdInspectorInput input = Fixture();
    input.invariantsSummary = "invariants: 0 violations";
    const auto titles = [](const std::vector<platform::UiItem>& items) {
        std::vector<std::string> out;
        for (const platform::UiItem& item : items) {
            if (item.kind == platform::UiItem::Kind::Text) {
                out.push_back(item.text);
            }
        }
        return out;
    };
    const AdInspectorView view{true, std::nullopt, 0, 0, std::nullopt};
    const std::vector<std::string> sound =
        titles(app::BuildAdInspector(input, view, glm::vec2(1280.0f, 900.0f)));
    EXPECT_EQ(std::count(sound.begin(), sound.end(), "invariants: 0 violations"), 0);

    input.invariantsSummary = "invariants: 4 violations (MainThreadDelivery 4)";
    // Four breaks against a limit of 3: the oldest is dropped and the rest stay in order of age.
    for (int i = 1; i <= 4; ++i) {
        input.violations.push_back("break " + std::to_string(i));
    }
    EXPECT_EQ(app::ViolationRows(input, 3),
              (std::vector<std::string>{"break 2", "break 3", "break 4"}));
    const std::vector<platform::UiItem> items =
        app::BuildAdInspector(input, view, glm::vec2(1280.0f, 900.0f));
    const std::vector<std::string> broken = titles(items);
    EXPECT_EQ(std::count(broken.begin(), broken.end(), input.invariantsSummary), 1);
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const platform::UiItem& item) {
        return item.rows == app::ViolationRows(input, 3);
    }));
}

// A suite of its own for the test that needs the controller fixture; GoogleTest does not let TEST
// and TEST_F share a suite name, so the wording test below uses another.
class AdDecisionsToTimelineTest : public testing_support::AdControllerTest {};

TEST_F(AdDecisionsToTimelineTest, EachDecisionBecomesADecisionEntryWhileSubscribed) {
    app::AdTimeline timeline{engine().time()};
    ads::AdController& controller = Started();
    {
        // Lives only for the inner block. The timeline is declared outside it, both to outlive the
        // subscription and to be read after the second ShowAd, which must add nothing.
        app::AdDecisionsToTimeline decisions(timeline);
        controller.ShowAd(ads::AdController::AdType::INTERSTITIAL, "level_end");
    }
    controller.ShowAd(ads::AdController::AdType::INTERSTITIAL, "level_end");
    const std::vector<AdTimelineEntry> entries = timeline.Entries();
    ASSERT_EQ(entries.size(), 1u) << "one decision while subscribed, none after";
    EXPECT_EQ(entries[0].kind, Kind::Decision);
    EXPECT_EQ(entries[0].format, AdFormat::Interstitial);
    EXPECT_EQ(entries[0].text.rfind("request refused ", 0), 0u) << entries[0].text;
}

TEST(AdDecisionsToTimeline, TheTextNamesOpportunityVerdictCodeAndReason) {
    ads::AdDecision decision;
    decision.opportunity = ads::AdOpportunity::LevelBreak;
    decision.verdict = ads::AdVerdict::Refused;
    decision.reason = ads::AdReason::Paced;
    decision.reasonText =
        "paced: 12.50 s left of the interstitials' 30 s pause, counted from the last one's close";
    EXPECT_EQ(app::AdDecisionsToTimeline::Text(decision),
              "level_break refused paced (paced: 12.50 s left of the interstitials' 30 s pause, "
              "counted from the last one's close)");
    // A shown ad ends the text at the verdict: neither the code nor empty brackets follow.
    decision.verdict = ads::AdVerdict::Shown;
    decision.reason = ads::AdReason::kShown;
    decision.reasonText.clear();
    EXPECT_EQ(app::AdDecisionsToTimeline::Text(decision), "level_break shown");
}

}  // namespace
