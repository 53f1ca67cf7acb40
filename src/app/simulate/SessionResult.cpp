/*
 * Turns the rows of simulated launches into figures per variant, and carries rows to and from
 * JSON. SummariseVariants splits mixed rows by variant index and hands each group to Summarise,
 * which adds up totals in a fixed order and then divides them into means, rates and a confidence
 * interval. ToJson and ReadSessionResult are two halves of one format: member names, and the order
 * inside a played level, must change on both sides together or written rows no longer read back.
 */
#include "app/simulate/SessionResult.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace app::simulate {
namespace {

// Gives 0 when there is nothing to divide by, so a variant without requests has a fill rate of 0
// rather than NaN.
double Ratio(double part, double whole) {
    return whole > 0.0 ? part / whole : 0.0;
}

// Takes its own copy because it sorts. An even count averages the two middle values: 10, 20, 40,
// 50 has mid 2 and gives (20 + 40) / 2 = 30, while 5, 9, 30 has mid 1 and gives 9.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

}  // namespace

const char* ToString(FullScreenKind kind) {
    switch (kind) {
        case FullScreenKind::Interstitial:
            return "interstitial";
        case FullScreenKind::Rewarded:
            return "rewarded";
        case FullScreenKind::AppOpen:
            return "app-open";
    }
    // Reached by a value outside the enumerators; with no default in the switch, a compiler can
    // warn when a new kind lacks a case.
    return "?";
}

VariantSummary Summarise(const std::string& name, const std::vector<SessionResult>& rows) {
    VariantSummary s;
    s.name = name;
    s.sessions = static_cast<int>(rows.size());
    // Leaves with the name and zeros, since the means below divide by the number of sessions.
    if (rows.empty()) {
        return s;
    }
    // Sums in a fixed order (by player and session), so that rows merged from shards in any
    // order give the same last digits as one run.
    std::vector<const SessionResult*> ordered;
    ordered.reserve(rows.size());
    for (const SessionResult& r : rows) {
        ordered.push_back(&r);
    }
    std::sort(ordered.begin(), ordered.end(), [](const SessionResult* a, const SessionResult* b) {
        return a->player != b->player ? a->player < b->player : a->session < b->session;
    });
    double levels = 0.0;
    double seconds = 0.0;
    std::array<double, kFullScreenKinds> shows{};
    double requests = 0.0;
    double fills = 0.0;
    double opportunities = 0.0;
    double shown = 0.0;
    double revenue = 0.0;
    std::vector<double> gaps;
    for (const SessionResult* r : ordered) {
        levels += r->levels;
        seconds += r->gameSeconds;
        for (std::size_t k = 0; k < kFullScreenKinds; ++k) {
            shows[k] += r->shows[k];
        }
        requests += r->requests;
        fills += r->fills;
        opportunities += r->opportunities;
        shown += r->shownOpportunities;
        revenue += r->revenue;
        // Pools the gaps of the sessions, so a launch with many ads weighs more in the median than
        // one with two.
        gaps.insert(gaps.end(), r->fullScreenGaps.begin(), r->fullScreenGaps.end());
        s.sessionsEndedAfterAd += r->endedAfterAd ? 1 : 0;
        s.violations += r->violations;
    }
    const double n = static_cast<double>(s.sessions);
    s.levelsPerSession = levels / n;
    s.minutesPerSession = seconds / 60.0 / n;
    for (std::size_t k = 0; k < kFullScreenKinds; ++k) {
        s.showsPerSession[k] = shows[k] / n;
    }
    s.gaps = static_cast<int>(gaps.size());
    if (!gaps.empty()) {
        // Must come before the median, whose call moves the gaps away.
        s.minGapSeconds = *std::min_element(gaps.begin(), gaps.end());
        s.medianGapSeconds = Median(std::move(gaps));
    }
    // Rates come from the totals, not from averaged session rates: 1 fill of 1 request and 0 of 3
    // give 0.25, not 0.5.
    s.fillRate = Ratio(fills, requests);
    s.showRate = Ratio(shown, opportunities);
    s.revenuePerSession = revenue / n;
    s.revenuePer1000Sessions = s.revenuePerSession * 1000.0;
    s.revenuePerSessionLow = s.revenuePerSessionHigh = s.revenuePerSession;
    // With one session n - 1 is 0 and the division below would give NaN, so the interval stays at
    // the mean set above.
    if (s.sessions >= 2) {
        double squares = 0.0;
        for (const SessionResult* r : ordered) {
            const double d = r->revenue - s.revenuePerSession;
            squares += d * d;
        }
        // Revenues 1 and 3 have mean 2 and squares 2: the deviation is 1.414, divided by the root
        // of 2 it is 1, and the interval runs from 0.04 to 3.96.
        const double halfWidth = 1.96 * std::sqrt(squares / (n - 1.0)) / std::sqrt(n);
        s.revenuePerSessionLow = s.revenuePerSession - halfWidth;
        s.revenuePerSessionHigh = s.revenuePerSession + halfWidth;
    }
    return s;
}

std::vector<VariantSummary> SummariseVariants(const std::vector<std::string>& names,
                                              const std::vector<SessionResult>& rows) {
    std::vector<VariantSummary> summaries;
    // A name without rows still gets a summary of zeros, so the summaries keep the indexes of the
    // names.
    for (int v = 0; v < static_cast<int>(names.size()); ++v) {
        std::vector<SessionResult> mine;
        for (const SessionResult& r : rows) {
            if (r.variant == v) {
                mine.push_back(r);
            }
        }
        summaries.push_back(Summarise(names[static_cast<std::size_t>(v)], mine));
    }
    return summaries;
}

nlohmann::json PlayedLevelsJson(const std::vector<PlayedLevel>& levels) {
    // Starts as an array, so a launch that kept no levels is written as [] and not as null.
    nlohmann::json list = nlohmann::json::array();
    for (const PlayedLevel& l : levels) {
        list.push_back(nlohmann::json::array({l.level, l.playSeconds, l.grabs}));
    }
    return list;
}

std::vector<PlayedLevel> PlayedLevelsFromJson(const nlohmann::json& j) {
    std::vector<PlayedLevel> levels;
    for (const nlohmann::json& l : j) {
        levels.push_back({l.at(0).get<int>(), l.at(1).get<double>(), l.at(2).get<int>()});
    }
    return levels;
}

nlohmann::json ToJson(const SessionResult& r) {
    return {{"player", r.player},
            {"session", r.session},
            {"variant", r.variant},
            {"levels", r.levels},
            {"gameSeconds", r.gameSeconds},
            {"shows", r.shows},
            {"requests", r.requests},
            {"fills", r.fills},
            {"opportunities", r.opportunities},
            {"shownOpportunities", r.shownOpportunities},
            {"revenue", r.revenue},
            {"fullScreenGaps", r.fullScreenGaps},
            {"endedAfterAd", r.endedAfterAd},
            {"violations", r.violations},
            {"playedLevels", PlayedLevelsJson(r.playedLevels)}};
}

SessionResult ReadSessionResult(const nlohmann::json& j) {
    SessionResult r;
    r.player = j.at("player").get<std::uint64_t>();
    r.session = j.at("session").get<int>();
    r.variant = j.at("variant").get<int>();
    r.levels = j.at("levels").get<int>();
    r.gameSeconds = j.at("gameSeconds").get<double>();
    r.shows = j.at("shows").get<std::array<int, kFullScreenKinds>>();
    r.requests = j.at("requests").get<int>();
    r.fills = j.at("fills").get<int>();
    r.opportunities = j.at("opportunities").get<int>();
    r.shownOpportunities = j.at("shownOpportunities").get<int>();
    r.revenue = j.at("revenue").get<double>();
    r.fullScreenGaps = j.at("fullScreenGaps").get<std::vector<double>>();
    r.endedAfterAd = j.at("endedAfterAd").get<bool>();
    r.violations = j.at("violations").get<int>();
    r.playedLevels = PlayedLevelsFromJson(j.at("playedLevels"));
    return r;
}

}  // namespace app::simulate
