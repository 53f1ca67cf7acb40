#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace app::simulate {

/// The full-screen formats a session counts shows of, in the order of the tables.
enum class FullScreenKind { Interstitial, Rewarded, AppOpen };
inline constexpr std::size_t kFullScreenKinds = 3;
const char* ToString(FullScreenKind kind);

/// One completed level of a launch played on the physics: its level template, the seconds the
/// player could play it and the grabs it took (what a level table is measured from).
struct PlayedLevel {
    int level = 0;
    double playSeconds = 0.0;
    int grabs = 0;
};

/// What one simulated launch of the game did: one row of a what-if run. Plain figures, so that
/// a shard's rows written to a file and read back merge into exactly the rows of one run.
struct SessionResult {
    /// The simulated player and its launch (0 is the first), and the variant's index.
    std::uint64_t player = 0;
    int session = 0;
    int variant = 0;
    int levels = 0;
    double gameSeconds = 0.0;
    std::array<int, kFullScreenKinds> shows{};
    /// Ad requests and the fills they got, over every format.
    int requests = 0;
    int fills = 0;
    /// Ad opportunities (an ad was asked for at a level break, a resume, a menu or an offer)
    /// and how many of them showed an ad.
    int opportunities = 0;
    int shownOpportunities = 0;
    double revenue = 0.0;
    /// Seconds between the starts of consecutive full-screen ads in this launch.
    std::vector<double> fullScreenGaps;
    /// The player quit right after a full-screen ad.
    bool endedAfterAd = false;
    int violations = 0;
    /// Filled only when a launch is asked to keep them (a calibration run).
    std::vector<PlayedLevel> playedLevels;
};

/// The figures of one variant over its sessions.
struct VariantSummary {
    std::string name;
    int sessions = 0;
    double levelsPerSession = 0.0;
    double minutesPerSession = 0.0;
    std::array<double, kFullScreenKinds> showsPerSession{};
    /// Over every gap of every session; 0 when no session had two full-screen ads.
    double medianGapSeconds = 0.0;
    double minGapSeconds = 0.0;
    int gaps = 0;
    /// fills / requests and shown / opportunities; 0 with none.
    double fillRate = 0.0;
    double showRate = 0.0;
    double revenuePerSession = 0.0;
    /// The 95 % interval of the mean revenue per session (normal approximation, the sample
    /// standard deviation); both ends equal the mean below two sessions.
    double revenuePerSessionLow = 0.0;
    double revenuePerSessionHigh = 0.0;
    double revenuePer1000Sessions = 0.0;
    int sessionsEndedAfterAd = 0;
    int violations = 0;
};

/// The summary of `rows` (the sessions of one variant, in any order: the figures do not depend
/// on it).
VariantSummary Summarise(const std::string& name, const std::vector<SessionResult>& rows);

/// One summary per variant, in the order of `names`, from the rows of every variant (each row's
/// `variant` indexes `names`; rows of other indexes are left out).
std::vector<VariantSummary> SummariseVariants(const std::vector<std::string>& names,
                                              const std::vector<SessionResult>& rows);

/// A row as a JSON object of its members, named as they are here. Every figure reads back
/// exactly: the JSON library writes a double as the shortest text that parses to it.
/// A launch's played levels as a row carries them: [[template, play seconds, grabs], ...].
nlohmann::json PlayedLevelsJson(const std::vector<PlayedLevel>& levels);
std::vector<PlayedLevel> PlayedLevelsFromJson(const nlohmann::json& j);

nlohmann::json ToJson(const SessionResult& row);
/// The row `ToJson` wrote; throws the JSON library's exception when a member is missing or of
/// the wrong kind.
SessionResult ReadSessionResult(const nlohmann::json& row);

}  // namespace app::simulate
