/*
 * Renders a list of variant summaries as a terminal table, CSV, JSON and an SVG chart, and writes
 * the last three to files. The table, the CSV and the JSON walk the one list that Figures returns,
 * so a row added there appears in all three, while the chart keeps its own list of panels. The
 * rendering functions build strings from their arguments alone; WriteSummaryFiles is the one place
 * that touches the disk.
 */
#include "app/simulate/SummaryOutput.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

namespace app::simulate {
namespace {

/// One figure of the summary: its name in the CSV and JSON, its label in the table, and how it
/// is read and printed.
struct Figure {
    // Goes unquoted into the CSV header, so it must hold no comma or quote. It must be unique and
    // differ from "variant", or SummaryJson would overwrite another member of the row.
    const char* key;
    const char* label;
    std::function<double(const VariantSummary&)> value;
    /// printf format of the table cell.
    const char* format;
};

// Builds the list on the first call and hands out the same one afterwards. Its order is that of
// the table's rows and the CSV's columns; the leading spaces in the two interval labels indent
// them under the revenue row.
const std::vector<Figure>& Figures() {
    using V = const VariantSummary&;
    static const std::vector<Figure> figures = {
        {"sessions", "sessions", [](V v) { return v.sessions; }, "%.0f"},
        {"levelsPerSession", "levels / session", [](V v) { return v.levelsPerSession; }, "%.2f"},
        {"minutesPerSession", "minutes / session", [](V v) { return v.minutesPerSession; }, "%.2f"},
        {"interstitialsPerSession", "interstitials / session",
         [](V v) { return v.showsPerSession[0]; }, "%.3f"},
        {"rewardedPerSession", "rewarded / session", [](V v) { return v.showsPerSession[1]; },
         "%.3f"},
        {"appOpenPerSession", "app-open / session", [](V v) { return v.showsPerSession[2]; },
         "%.3f"},
        {"medianGapSeconds", "median s between full-screen ads",
         [](V v) { return v.medianGapSeconds; }, "%.1f"},
        {"minGapSeconds", "min s between full-screen ads", [](V v) { return v.minGapSeconds; },
         "%.1f"},
        {"fillRate", "fill rate", [](V v) { return v.fillRate; }, "%.3f"},
        {"showRate", "show rate", [](V v) { return v.showRate; }, "%.3f"},
        {"revenuePerSession", "revenue / session ($)", [](V v) { return v.revenuePerSession; },
         "%.5f"},
        {"revenuePerSessionLow", "  95 % interval, low", [](V v) { return v.revenuePerSessionLow; },
         "%.5f"},
        {"revenuePerSessionHigh", "  95 % interval, high",
         [](V v) { return v.revenuePerSessionHigh; }, "%.5f"},
        {"revenuePer1000Sessions", "revenue / 1,000 sessions ($)",
         [](V v) { return v.revenuePer1000Sessions; }, "%.3f"},
        {"sessionsEndedAfterAd", "sessions ended after an ad",
         [](V v) { return v.sessionsEndedAfterAd; }, "%.0f"},
        {"invariantViolations", "invariant violations", [](V v) { return v.violations; }, "%.0f"},
    };
    return figures;
}

// The format must take exactly one double: 2.5 with "%.2f" gives "2.50". Text beyond 63 characters
// is cut, the last byte of the buffer being the end mark.
std::string Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Puts the spaces after the text when `left` is set, else before it. Longer text comes back whole,
// never cut; the width counts bytes.
std::string Pad(const std::string& text, std::size_t width, bool left) {
    if (text.size() >= width) {
        return text;
    }
    const std::string fill(width - text.size(), ' ');
    return left ? text + fill : fill + text;
}

/// Text for an SVG document: the five characters XML gives a meaning.
std::string Xml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

/// The CSV field of `text`: quoted, with inner quotes doubled, when it holds a separator.
std::string CsvField(const std::string& text) {
    // The text a,"b" becomes "a,""b""": the comma calls for the outer quotes, and each inner quote
    // is doubled.
    if (text.find_first_of(",\"\n\r") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

}  // namespace

std::string SummaryTable(const std::vector<VariantSummary>& variants) {
    std::size_t labelWidth = 0;
    for (const Figure& f : Figures()) {
        labelWidth = std::max(labelWidth, std::string(f.label).size());
    }
    std::vector<std::size_t> widths;
    for (const VariantSummary& v : variants) {
        // A column is at least 10 wide, otherwise as wide as its longest entry, so the figures are
        // formatted here for measuring and again below for printing.
        std::size_t w = std::max<std::size_t>(v.name.size(), 10);
        for (const Figure& f : Figures()) {
            w = std::max(w, Format(f.format, f.value(v)).size());
        }
        widths.push_back(w);
    }
    std::string out = Pad("", labelWidth, true);
    for (std::size_t i = 0; i < variants.size(); ++i) {
        out += "  " + Pad(variants[i].name, widths[i], false);
    }
    out += "\n";
    for (const Figure& f : Figures()) {
        out += Pad(f.label, labelWidth, true);
        for (std::size_t i = 0; i < variants.size(); ++i) {
            out += "  " + Pad(Format(f.format, f.value(variants[i])), widths[i], false);
        }
        out += "\n";
    }
    return out;
}

std::string SummaryCsv(const std::vector<VariantSummary>& variants) {
    std::string out = "variant";
    for (const Figure& f : Figures()) {
        out += std::string(",") + f.key;
    }
    out += "\n";
    for (const VariantSummary& v : variants) {
        out += CsvField(v.name);
        for (const Figure& f : Figures()) {
            // 17 significant digits are enough to read the same double back, so the CSV keeps the
            // precision that the table rounds away.
            out += "," + Format("%.17g", f.value(v));
        }
        out += "\n";
    }
    return out;
}

std::string SummaryJson(const std::vector<VariantSummary>& variants) {
    nlohmann::json doc;
    doc["version"] = 1;
    doc["variants"] = nlohmann::json::array();
    for (const VariantSummary& v : variants) {
        nlohmann::json row;
        row["variant"] = v.name;
        for (const Figure& f : Figures()) {
            // nlohmann::json sorts an object's members by name, so they are printed in another
            // order than that of Figures. A value that is not finite is written as null.
            row[f.key] = f.value(v);
        }
        doc["variants"].push_back(std::move(row));
    }
    return doc.dump(2) + "\n";
}

std::string SummarySvg(const std::vector<VariantSummary>& variants) {
    // One chart of the four. Without `low` no whisker is drawn; with `low` but no `high` the
    // whisker ends at the top of the bar.
    struct Panel {
        const char* title;
        std::function<double(const VariantSummary&)> value;
        std::function<double(const VariantSummary&)> low;
        std::function<double(const VariantSummary&)> high;
        const char* format;
    };
    using V = const VariantSummary&;
    // The last panel turns a count into a share, 5 of 200 sessions giving 2.5, and gives 0 for a
    // variant without sessions instead of dividing by zero.
    const std::vector<Panel> panels = {
        {"revenue per session ($), 95 % interval", [](V v) { return v.revenuePerSession; },
         [](V v) { return v.revenuePerSessionLow; }, [](V v) { return v.revenuePerSessionHigh; },
         "%.4f"},
        {"full-screen ads per session",
         [](V v) { return v.showsPerSession[0] + v.showsPerSession[1] + v.showsPerSession[2]; },
         nullptr, nullptr, "%.2f"},
        {"median s between full-screen ads (whisker: min)", [](V v) { return v.medianGapSeconds; },
         [](V v) { return v.minGapSeconds; }, nullptr, "%.1f"},
        {"sessions ended after an ad (%)",
         [](V v) { return v.sessions > 0 ? 100.0 * v.sessionsEndedAfterAd / v.sessions : 0.0; },
         nullptr, nullptr, "%.1f"},
    };
    // Taken by index modulo 8 for bars and legend alike, so a ninth variant has the colour of the
    // first.
    static const char* const kColours[] = {"#3b6fb6", "#d9822b", "#3a9a5b", "#b8434e",
                                           "#7d5ba6", "#8c6d46", "#c2569b", "#5f6b73"};
    const double panelWidth = 360.0;
    const double panelHeight = 240.0;
    const double margin = 20.0;
    // Two panels and three margins: 2 * 360 + 3 * 20 = 780. With three variants the legend takes
    // 24 * 3 + 20 = 92, and the height is 480 + 60 + 92 = 632.
    const double width = 2 * panelWidth + 3 * margin;
    const double legendHeight = 24.0 * static_cast<double>(variants.size()) + margin;
    const double height = 2 * panelHeight + 3 * margin + legendHeight;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Format("%.0f", width) +
                      "\" height=\"" + Format("%.0f", height) +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    for (std::size_t p = 0; p < panels.size(); ++p) {
        const Panel& panel = panels[p];
        // Two panels a row.
        const std::size_t column = p % 2;
        const std::size_t row = p / 2;
        const double x0 = margin + static_cast<double>(column) * (panelWidth + margin);
        const double y0 = margin + static_cast<double>(row) * (panelHeight + margin);
        out += "<g>\n<rect x=\"" + Format("%.1f", x0) + "\" y=\"" + Format("%.1f", y0) +
               "\" width=\"" + Format("%.1f", panelWidth) + "\" height=\"" +
               Format("%.1f", panelHeight) + "\" fill=\"#f6f6f6\" stroke=\"#cccccc\"/>\n";
        out += "<text x=\"" + Format("%.1f", x0 + 10) + "\" y=\"" + Format("%.1f", y0 + 18) +
               "\" font-weight=\"bold\">" + Xml(panel.title) + "</text>\n";
        // The scale runs from 0 to the largest value or upper bound among the variants, so that
        // neither leaves the plot at the top.
        double top = 0.0;
        for (const VariantSummary& v : variants) {
            top = std::max({top, panel.value(v), panel.high ? panel.high(v) : 0.0});
        }
        // With no variants, or with nothing above 0, a scale of 1 keeps yOf from dividing by zero;
        // the bars then have no height.
        if (!(top > 0.0)) {
            top = 1.0;
        }
        const double plotTop = y0 + 40.0;
        const double plotBottom = y0 + panelHeight - 20.0;
        // The bars share 320 units of width. Four variants get a slot of 80 each: a bar of 56 with
        // 12 free on both sides. The max keeps the division defined for an empty list.
        const double slot = (panelWidth - 40.0) / std::max<double>(1.0, variants.size());
        for (std::size_t i = 0; i < variants.size(); ++i) {
            const VariantSummary& v = variants[i];
            const auto yOf = [&](double value) {
                // SVG's y grows downwards, so larger values give a smaller y: `top` lands on
                // plotTop, half of it 90 units above plotBottom, and a negative value on
                // plotBottom.
                return plotBottom - (plotBottom - plotTop) * std::max(0.0, value) / top;
            };
            const double x = x0 + 20.0 + slot * static_cast<double>(i) + slot * 0.15;
            const double barWidth = slot * 0.7;
            const double y = yOf(panel.value(v));
            out += "<rect x=\"" + Format("%.1f", x) + "\" y=\"" + Format("%.1f", y) +
                   "\" width=\"" + Format("%.1f", barWidth) + "\" height=\"" +
                   Format("%.1f", plotBottom - y) + "\" fill=\"" + kColours[i % 8] + "\"/>\n";
            if (panel.low) {
                const double mid = x + barWidth / 2.0;
                const double yLow = yOf(panel.low(v));
                const double yHigh = panel.high ? yOf(panel.high(v)) : y;
                out += "<line x1=\"" + Format("%.1f", mid) + "\" y1=\"" + Format("%.1f", yLow) +
                       "\" x2=\"" + Format("%.1f", mid) + "\" y2=\"" + Format("%.1f", yHigh) +
                       "\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
                out += "<line x1=\"" + Format("%.1f", mid - 6) + "\" y1=\"" + Format("%.1f", yLow) +
                       "\" x2=\"" + Format("%.1f", mid + 6) + "\" y2=\"" + Format("%.1f", yLow) +
                       "\" stroke=\"black\" stroke-width=\"1.5\"/>\n";
            }
            out += "<text x=\"" + Format("%.1f", x + barWidth / 2.0) + "\" y=\"" +
                   Format("%.1f", y - 4.0) + "\" text-anchor=\"middle\">" +
                   Xml(Format(panel.format, panel.value(v))) + "</text>\n";
        }
        // Drawn after the bars, so that the base line lies over their lower edges.
        out += "<line x1=\"" + Format("%.1f", x0 + 10) + "\" y1=\"" + Format("%.1f", plotBottom) +
               "\" x2=\"" + Format("%.1f", x0 + panelWidth - 10) + "\" y2=\"" +
               Format("%.1f", plotBottom) + "\" stroke=\"#888888\"/>\n</g>\n";
    }
    const double legendTop = 2 * panelHeight + 3 * margin;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        const double y = legendTop + 24.0 * static_cast<double>(i);
        out += "<rect x=\"" + Format("%.1f", margin) + "\" y=\"" + Format("%.1f", y) +
               "\" width=\"14\" height=\"14\" fill=\"" + kColours[i % 8] + "\"/>\n";
        out += "<text x=\"" + Format("%.1f", margin + 22) + "\" y=\"" + Format("%.1f", y + 12) +
               "\">" +
               Xml(variants[i].name + " (" + std::to_string(variants[i].sessions) + " sessions)") +
               "</text>\n";
    }
    out += "</svg>\n";
    return out;
}

bool WriteSummaryFiles(const std::vector<VariantSummary>& variants, const SummaryFiles& files) {
    // All three texts are made before the first file is opened, even those whose name is empty. A
    // failure returns at once: files written before it stay, and later ones are not tried.
    for (const auto& [file, text] :
         {std::pair{files.csv, SummaryCsv(variants)}, std::pair{files.json, SummaryJson(variants)},
          std::pair{files.chart, SummarySvg(variants)}}) {
        if (!file.empty()) {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) {
                std::fprintf(stderr, "webgrab simulate: cannot write %s\n", file.c_str());
                return false;
            }
        }
    }
    return true;
}

}  // namespace app::simulate
