#pragma once

#include <string>
#include <vector>

#include "app/simulate/SessionResult.h"

namespace app::simulate {

/// The table a what-if run prints on the terminal: one column per variant, one row per figure.
std::string SummaryTable(const std::vector<VariantSummary>& variants);

/// The same figures as CSV: a header row, then one row per variant. The column names are the
/// JSON members of SummaryJson.
std::string SummaryCsv(const std::vector<VariantSummary>& variants);

/// The same figures as a JSON document: {"version": 1, "variants": [{...}, ...]}.
std::string SummaryJson(const std::vector<VariantSummary>& variants);

/// A chart comparing the variants, as an SVG document: four panels (revenue per session with
/// its 95 % interval, full-screen ads per session by format, the median and minimum seconds
/// between full-screen ads, and the share of sessions that ended after an ad), one bar per
/// variant in each.
std::string SummarySvg(const std::vector<VariantSummary>& variants);

/// The files a run's figures go to besides the table on stdout; an empty name is not written.
struct SummaryFiles {
    std::string csv;
    std::string json;
    std::string chart;
};

/// Writes `variants` to the files `files` names (SummaryCsv, SummaryJson, SummarySvg). False,
/// with a line on stderr naming the file, when one cannot be written.
bool WriteSummaryFiles(const std::vector<VariantSummary>& variants, const SummaryFiles& files);

}  // namespace app::simulate
