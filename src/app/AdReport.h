#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/serialization/JsonFwd.h"

namespace app {

class AdFigures;

/// The run's advertising summary: per format the figures of AdFigures (the SDK's notifications
/// and the controller's decisions) with the rates, the pace and the worth drawn from them, and
/// the time between full-screen ads. Printed at the run's end ("ads:" lines, after those of
/// AdFigures) and written as JSON by --report; docs/ad-report.md gives the schema.
struct AdReport {
    /// The version of the JSON document's schema; a change that is not an addition raises it.
    static constexpr int kVersion = 1;

    struct Format {
        std::string name;
        int requests = 0;
        int fills = 0;
        /// fills / requests; none without requests.
        std::optional<double> fillRate;
        int opportunities = 0;
        int shown = 0;
        /// shown / opportunities; none without opportunities.
        std::optional<double> showRate;
        /// The shows the SDK reported (for a view, its paid ads).
        int impressions = 0;
        int closes = 0;
        int rewards = 0;
        /// impressions per minute of the run; none for a run of no time.
        std::optional<double> impressionsPerMinute;
        /// impressions per level played; none when no level was played.
        std::optional<double> impressionsPerLevel;
        /// US dollars.
        double revenue = 0.0;
        /// Revenue per thousand impressions, US dollars; none without impressions.
        std::optional<double> ecpm;
        /// Refused opportunities by reason code.
        std::map<std::string, int> refusals;
        /// The format's line of AdFigures, which Lines extends.
        std::string figuresLine;
    };

    /// Real seconds the figures cover.
    double runSeconds = 0.0;
    /// Levels completed in the run.
    int levels = 0;
    std::vector<Format> formats;
    /// Seconds from one full-screen ad's display to the next one's.
    int gaps = 0;
    std::optional<double> gapMin;
    std::optional<double> gapMedian;
    /// The gaps' line of AdFigures.
    std::string gapsLine;

    /// The report of `figures` over the `levels` completed in the run.
    static AdReport From(const AdFigures& figures, int levels);

    /// The "ads:" lines of the run's end: per format the line of AdFigures followed by the
    /// rates, the pace and the worth, then the gaps' line:
    ///
    ///   ads: Interstitial requests 4, fills 3, shows 2, closes 2, rewards 0, revenue $0.004000;
    ///   fill rate 75.0%, opportunities 5, shown 2 (show rate 40.0%), impressions 0.40 a minute,
    ///   0.20 a level, eCPM $2.0000, refused: paced 2, load_in_flight 1
    std::vector<std::string> Lines() const;
    /// The JSON document (see docs/ad-report.md).
    engine::serial::Json ToJson() const;
    /// Writes ToJson to `file`, indented; false with `error` set when the file cannot be
    /// written.
    bool Write(const std::filesystem::path& file, std::string& error) const;
};

}  // namespace app
