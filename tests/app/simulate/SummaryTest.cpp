/*
 * Checks how session rows are condensed into a VariantSummary and how summaries are written as
 * table, CSV, JSON and SVG chart. Row builds a session with mostly fixed, round figures, so the
 * expected values can be worked out by hand. The Summarise tests cover the figures, empty input
 * and the order of the rows; the output tests pass its summaries to the writers and search the
 * text they return.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/simulate/SessionResult.h"
#include "app/simulate/SummaryOutput.h"

namespace app::simulate {
namespace {

// Each row has 300 seconds, 3 fills for 4 requests and 2 shows for 5 opportunities, so any number
// of rows gives 5 minutes, a fill rate of 0.75 and a show rate of 0.4.
SessionResult Row(std::uint64_t player, int session, double revenue, std::vector<double> gaps,
                  int interstitials = 0) {
    SessionResult r;
    r.player = player;
    r.session = session;
    r.levels = 10;
    r.gameSeconds = 300;
    r.revenue = revenue;
    r.fullScreenGaps = std::move(gaps);
    r.shows[static_cast<std::size_t>(FullScreenKind::Interstitial)] = interstitials;
    r.requests = 4;
    r.fills = 3;
    r.opportunities = 5;
    r.shownOpportunities = 2;
    return r;
}

TEST(SummariseTest, FiguresOverSessions) {
    std::vector<SessionResult> rows = {Row(0, 0, 0.010, {40, 31}, 3), Row(0, 1, 0.020, {}, 1),
                                       Row(1, 0, 0.030, {35, 90}, 3)};
    rows[1].endedAfterAd = true;
    rows[2].violations = 2;
    const VariantSummary s = Summarise("gap 3", rows);
    EXPECT_EQ(s.sessions, 3);
    EXPECT_DOUBLE_EQ(s.levelsPerSession, 10);
    EXPECT_DOUBLE_EQ(s.minutesPerSession, 5);
    // 3 + 1 + 3 interstitials over 3 sessions; index 0 is the interstitial kind that Row fills in.
    EXPECT_DOUBLE_EQ(s.showsPerSession[0], 7.0 / 3.0);
    // Gaps are pooled over the sessions: two, none and two. The session without gaps adds no zero
    // that would pull down the minimum or the median.
    EXPECT_EQ(s.gaps, 4);
    EXPECT_DOUBLE_EQ(s.minGapSeconds, 31);
    EXPECT_DOUBLE_EQ(s.medianGapSeconds, 37.5);  // 31 35 | 40 90
    EXPECT_DOUBLE_EQ(s.fillRate, 0.75);
    EXPECT_DOUBLE_EQ(s.showRate, 0.4);
    EXPECT_DOUBLE_EQ(s.revenuePerSession, 0.02);
    EXPECT_DOUBLE_EQ(s.revenuePer1000Sessions, 20);
    // Sample sd 0.01, so 1.96 * 0.01 / sqrt(3) on each side.
    EXPECT_NEAR(s.revenuePerSessionHigh - s.revenuePerSession, 0.0113161, 1e-6);
    EXPECT_NEAR(s.revenuePerSession - s.revenuePerSessionLow, 0.0113161, 1e-6);
    EXPECT_EQ(s.sessionsEndedAfterAd, 1);
    EXPECT_EQ(s.violations, 2);
}

TEST(SummariseTest, NoSessionsNoAdsAndOneSessionGiveFiguresNotDivisionsByZero) {
    const VariantSummary none = Summarise("none", {});
    EXPECT_EQ(none.sessions, 0);
    EXPECT_EQ(none.revenuePerSession, 0);
    SessionResult quiet;
    const VariantSummary one = Summarise("one", {quiet});
    EXPECT_EQ(one.fillRate, 0);
    EXPECT_EQ(one.showRate, 0);
    EXPECT_EQ(one.medianGapSeconds, 0);
    // With one session n - 1 is 0, so there is no sample deviation and the interval has to shrink
    // to a point.
    EXPECT_EQ(one.revenuePerSessionLow, one.revenuePerSessionHigh);
}

TEST(SummariseTest, TheOrderOfTheRowsChangesNoDigit) {
    std::vector<SessionResult> rows;
    for (std::uint64_t p = 0; p < 50; ++p) {
        for (int s = 0; s < 3; ++s) {
            // Thirds have no exact binary form and floating-point sums vary in their last bits
            // with the order of adding, so these values reveal a dependence on row order. Player
            // 1, session 1 gives (7 + 3) % 11 = 10, hence 0.01 / 3.
            rows.push_back(Row(p, s, 0.001 * static_cast<double>((p * 7 + s * 3) % 11) / 3.0,
                               {30.0 + static_cast<double>(p % 5), 61.0 / (s + 1)}));
        }
    }
    const std::string expected = SummaryJson({Summarise("v", rows)});
    // The fixed seed makes a failing order repeatable. Each round shuffles the result of the one
    // before.
    std::mt19937 shuffle(3);
    for (int i = 0; i < 5; ++i) {
        std::shuffle(rows.begin(), rows.end(), shuffle);
        EXPECT_EQ(SummaryJson({Summarise("v", rows)}), expected);
    }
}

TEST(SummaryOutputTest, TheTableCsvAndJsonCarryTheSameFiguresPerVariant) {
    const std::vector<VariantSummary> variants = {
        Summarise("default", {Row(0, 0, 0.01, {40}, 2)}),
        Summarise("gap \"3\", banners off", {Row(0, 0, 0.02, {30}, 4)})};
    const nlohmann::json doc = nlohmann::json::parse(SummaryJson(variants));
    EXPECT_EQ(doc["version"], 1);
    ASSERT_EQ(doc["variants"].size(), 2u);
    EXPECT_EQ(doc["variants"][1]["variant"], "gap \"3\", banners off");
    EXPECT_EQ(doc["variants"][1]["interstitialsPerSession"], 4.0);
    EXPECT_EQ(doc["variants"][0]["revenuePer1000Sessions"], 10.0);

    const std::string csv = SummaryCsv(variants);
    const std::string header = csv.substr(0, csv.find('\n'));
    // One more column than commas, which holds while no column title contains a comma. The count
    // must equal the keys of a JSON variant, so a figure added to one output has to be added to
    // the other.
    std::size_t columns = std::count(header.begin(), header.end(), ',') + 1;
    EXPECT_EQ(columns, doc["variants"][0].size());
    // A name with a comma and quotes stays one field.
    EXPECT_NE(csv.find("\n\"gap \"\"3\"\", banners off\","), std::string::npos) << csv;

    const std::string table = SummaryTable(variants);
    EXPECT_NE(table.find("interstitials / session"), std::string::npos);
    EXPECT_NE(table.find("gap \"3\", banners off"), std::string::npos);
    // 4 interstitials in 1 session, printed with three decimals.
    EXPECT_NE(table.find("4.000"), std::string::npos);
}

TEST(SummaryOutputTest, TheChartNamesEachVariantAndEscapesItsName) {
    const std::vector<VariantSummary> variants = {
        Summarise("a<b & c", {Row(0, 0, 0.01, {40}, 2), Row(1, 0, 0.03, {50}, 2)}),
        Summarise("plain", {})};
    const std::string svg = SummarySvg(variants);
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("a&lt;b &amp; c (2 sessions)"), std::string::npos);
    EXPECT_NE(svg.find("plain (0 sessions)"), std::string::npos);
    EXPECT_EQ(svg.find("a<b"), std::string::npos);
    // The variant without sessions is the risk here, as dividing by its zero count would put nan
    // or inf into the coordinates. The search covers the whole text, so the variant names must not
    // contain these letters either.
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace app::simulate
