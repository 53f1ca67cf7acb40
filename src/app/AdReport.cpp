/*
 * Turns the ad counters gathered over a run into rates, then into text lines and a JSON document.
 * From derives the rates once and stores them with the ready-made lines of the figures, so Lines,
 * ToJson and Write need nothing but the report itself. A rate whose divisor is zero stays an empty
 * optional all the way, shown as a dash in the text and as null in the JSON, which keeps it
 * distinct from a real rate of 0.
 */
#include "app/AdReport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/AdFigures.h"

namespace app {
namespace {

using platform::AdFormat;

// The order here is the order of the report's formats; a format left out would be missing from the
// text and the JSON alike.
constexpr AdFormat kAllFormats[] = {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                                    AdFormat::Rewarded, AdFormat::AppOpen};

// Guards the divisions: 3 fills of 4 requests give 0.75, while 0 requests give none and no
// division by zero.
std::optional<double> Ratio(double part, double whole) {
    if (whole <= 0.0) {
        return std::nullopt;
    }
    return part / whole;
}

/// "-" for a figure there is none of, else `value` in the printf form `format`.
std::string Figure(const char* format, std::optional<double> value) {
    if (!value) {
        return "-";
    }
    char text[64];
    std::snprintf(text, sizeof text, format, *value);
    return text;
}

// Rates are held as fractions, so 0.75 becomes 75 for the text, while the JSON keeps 0.75.
std::optional<double> Percent(std::optional<double> rate) {
    return rate ? std::optional<double>(*rate * 100.0) : std::nullopt;
}

// The key stays in the document with a null, so a reader can tell a missing figure from 0.
engine::serial::Json OrNull(std::optional<double> value) {
    return value ? engine::serial::Json(*value) : engine::serial::Json(nullptr);
}

}  // namespace

AdReport AdReport::From(const AdFigures& figures, int levels) {
    AdReport report;
    report.runSeconds = figures.RunSeconds();
    report.levels = levels;
    // A run of 300 s makes 5 minutes, so 2 shows give 0.40 impressions a minute.
    const double minutes = report.runSeconds / 60.0;
    for (AdFormat format : kAllFormats) {
        const AdFigures::Format& f = figures.of(format);
        Format r;
        r.name = platform::ToString(format);
        r.requests = f.requests;
        r.fills = f.fills;
        r.fillRate = Ratio(f.fills, f.requests);
        r.opportunities = f.opportunities;
        r.shown = f.shown;
        r.showRate = Ratio(f.shown, f.opportunities);
        r.impressions = f.shows;
        r.closes = f.closes;
        r.rewards = f.rewards;
        r.impressionsPerMinute = Ratio(f.shows, minutes);
        r.impressionsPerLevel = Ratio(f.shows, levels);
        r.revenue = f.revenue;
        // Revenue of $0.004 over 2 shows is $0.002 each, which makes an eCPM of $2.00.
        const std::optional<double> perImpression = Ratio(f.revenue, f.shows);
        r.ecpm = perImpression ? std::optional<double>(*perImpression * 1000.0) : std::nullopt;
        r.refusals = f.refusals;
        r.figuresLine = figures.Line(format);
        report.formats.push_back(std::move(r));
    }
    const std::vector<double>& gaps = figures.fullScreenGaps();
    report.gaps = static_cast<int>(gaps.size());
    // For an empty range min_element returns the end iterator, which must not be dereferenced;
    // without gaps both figures stay none.
    if (!gaps.empty()) {
        report.gapMin = *std::min_element(gaps.begin(), gaps.end());
        report.gapMedian = figures.GapMedian();
    }
    report.gapsLine = figures.GapsLine();
    return report;
}

std::vector<std::string> AdReport::Lines() const {
    std::vector<std::string> lines;
    for (const Format& f : formats) {
        std::string line = f.figuresLine + "; fill rate " + Figure("%.1f%%", Percent(f.fillRate)) +
                           ", opportunities " + std::to_string(f.opportunities) + ", shown " +
                           std::to_string(f.shown) + " (show rate " +
                           Figure("%.1f%%", Percent(f.showRate)) + "), impressions " +
                           Figure("%.2f", f.impressionsPerMinute) + " a minute, " +
                           Figure("%.2f", f.impressionsPerLevel) + " a level, eCPM " +
                           (f.ecpm ? "$" + Figure("%.4f", f.ecpm) : std::string("-"));
        // The first reason follows a space and later ones a comma; the map yields them sorted by
        // code, as in "refused: load_in_flight 1, paced 2".
        if (!f.refusals.empty()) {
            line += ", refused:";
            const char* separator = " ";
            for (const auto& [code, count] : f.refusals) {
                line += separator + code + " " + std::to_string(count);
                separator = ", ";
            }
        }
        lines.push_back(std::move(line));
    }
    lines.push_back(gapsLine);
    return lines;
}

engine::serial::Json AdReport::ToJson() const {
    using engine::serial::Json;
    Json doc = Json::object();
    doc["version"] = kVersion;
    doc["runSeconds"] = runSeconds;
    doc["levels"] = levels;
    Json list = Json::object();
    for (const Format& f : formats) {
        Json j = Json::object();
        j["requests"] = f.requests;
        j["fills"] = f.fills;
        j["fillRate"] = OrNull(f.fillRate);
        j["opportunities"] = f.opportunities;
        j["shown"] = f.shown;
        j["showRate"] = OrNull(f.showRate);
        j["impressions"] = f.impressions;
        j["closes"] = f.closes;
        j["rewards"] = f.rewards;
        j["impressionsPerMinute"] = OrNull(f.impressionsPerMinute);
        j["impressionsPerLevel"] = OrNull(f.impressionsPerLevel);
        j["revenue"] = f.revenue;
        j["ecpm"] = OrNull(f.ecpm);
        Json refusals = Json::object();
        for (const auto& [code, count] : f.refusals) {
            refusals[code] = count;
        }
        j["refusals"] = std::move(refusals);
        list[f.name] = std::move(j);
    }
    doc["formats"] = std::move(list);
    Json gapsJson = Json::object();
    gapsJson["count"] = gaps;
    gapsJson["min"] = OrNull(gapMin);
    gapsJson["median"] = OrNull(gapMedian);
    doc["fullScreenGaps"] = std::move(gapsJson);
    return doc;
}

bool AdReport::Write(const std::filesystem::path& file, std::string& error) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) {
        out << ToJson().dump(2) << '\n';
        // Flushing here makes a failed write, such as one on a full disk, show in the stream's
        // state before the test below; left to the destructor, it would go unnoticed.
        out.flush();
    }
    // One test covers both a failed open, where nothing was written, and a failed write.
    if (!out) {
        error = "the ad report could not be written to '" + file.string() + "' (" +
                std::strerror(errno) + "); check that its folder exists and is writable";
        return false;
    }
    return true;
}

}  // namespace app
