/*
 * Plays a scripted run of four level breaks through the ad controller against the test mediation
 * and checks what the report makes of it. AdFigures collects notifications and show decisions
 * during the run, and AdReport::From turns them, with a level count, into rates, pace and
 * earnings. The first test reads the report's fields and its log line, the second writes it as
 * JSON and parses it back. Both take their report from the same scripted run, so a changed step
 * there shifts the expected numbers in both.
 */
#include "app/AdReport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"
#include "app/AdFigures.h"
#include "support/TempFolder.h"

namespace {

using adpolicy::AdConstants;
using ads::AdController;
using ads::AdOpportunity;
using platform::AdFormat;
using platform::AdInfo;
using platform::MediationError;
using platform::MediationErrorCode;

constexpr const char* kUnit = "fedcba9876543210";

AdInfo Paid(double revenue) {
    AdInfo info;
    info.revenue = revenue;
    return info;
}

/// Four level breaks of one interstitial unit: refused while none is loaded, shown, refused in
/// the pause after the close, shown again; three loads answered, two of them with an ad.
class AdReportTest : public testing_support::AdControllerTest {
  protected:
    AdReportTest() {
        ads::AdsIds::Values ids;
        ids.InterstitialAdUnitId = kUnit;
        ads::AdsIds::Set(ids);
        // Sets the pause that the 31-second waits in the script must outlast; a longer delay here
        // would have the second show refused too.
        AdConstants::adDelay = 30;
    }

    void Break(AdController& c) {
        c.ShowAd(AdController::AdType::INTERSTITIAL, "LevelComplete", AdOpportunity::LevelBreak);
    }

    app::AdReport FourBreaks() {
        // Made before the controller starts, so that it is already in place for the first load
        // answer and the first refusal.
        app::AdFigures figures(mediation, clock_);
        AdController& c = Started();
        ads::AdControllerProbe::InitializeInterstitialAds(c);
        // The one failed load: it counts as a request but not as a fill, hence 3 requests and 2
        // fills.
        mediation.FireLoadFailed(AdFormat::Interstitial, kUnit,
                                 MediationError{MediationErrorCode::NoFill, "none"});
        Break(c);
        mediation.SetReady(AdFormat::Interstitial, true);
        mediation.FireLoaded(AdFormat::Interstitial, kUnit);
        RunFor(31.0);
        Break(c);
        mediation.FireDisplayed(AdFormat::Interstitial, kUnit);
        mediation.FireRevenuePaid(AdFormat::Interstitial, kUnit, Paid(0.004));
        mediation.FireHidden(AdFormat::Interstitial, kUnit);
        // No time has passed since the close and the unit is still marked ready, so this refusal
        // counts as "paced", not "not_loaded".
        Break(c);
        mediation.FireLoaded(AdFormat::Interstitial, kUnit);
        RunFor(31.0);
        Break(c);
        mediation.FireDisplayed(AdFormat::Interstitial, kUnit);
        // The second ad is left open, which is why the log line has 2 shows but 1 close.
        mediation.FireRevenuePaid(AdFormat::Interstitial, kUnit, Paid(0.002));
        // The 4 is the number of levels, the divisor for impressions per level: 2 / 4 = 0.5.
        return app::AdReport::From(figures, 4);
    }
};

TEST_F(AdReportTest, RatesPaceAndWorthComeFromTheNotificationsAndTheDecisions) {
    const app::AdReport report = FourBreaks();
    const app::AdReport::Format& f = report.formats[static_cast<int>(AdFormat::Interstitial)];
    EXPECT_EQ(f.name, "Interstitial");
    EXPECT_EQ(f.requests, 3);
    EXPECT_EQ(f.fills, 2);
    EXPECT_DOUBLE_EQ(*f.fillRate, 2.0 / 3.0);
    EXPECT_EQ(f.opportunities, 4);
    EXPECT_EQ(f.shown, 2);
    EXPECT_DOUBLE_EQ(*f.showRate, 0.5);
    EXPECT_EQ(f.impressions, 2);
    EXPECT_DOUBLE_EQ(*f.impressionsPerLevel, 0.5);
    // Divides by the report's own run time, as the frames stepped need not add up to exactly 62
    // seconds.
    EXPECT_DOUBLE_EQ(*f.impressionsPerMinute, 2.0 / (report.runSeconds / 60.0));
    // Revenue per thousand impressions: (0.004 + 0.002) / 2 * 1000 = 3.0.
    EXPECT_DOUBLE_EQ(*f.ecpm, 3.0);
    EXPECT_EQ(f.refusals, (std::map<std::string, int>{{"not_loaded", 1}, {"paced", 1}}));
    // One gap, from the first display to the second.
    EXPECT_EQ(report.gaps, 1);
    // The script's clock moves only in the second 31-second wait between the two displays; the
    // tolerance absorbs frame rounding.
    EXPECT_NEAR(*report.gapMin, 31.0, 0.1);
    EXPECT_EQ(report.gapMin, report.gapMedian);
    // A format with nothing has no rates rather than zeros.
    const app::AdReport::Format& mrec = report.formats[static_cast<int>(AdFormat::MRec)];
    EXPECT_FALSE(mrec.fillRate);
    EXPECT_FALSE(mrec.showRate);
    EXPECT_FALSE(mrec.ecpm);

    const std::string line = report.Lines()[static_cast<int>(AdFormat::Interstitial)];
    // A result of 0 from rfind with start 0 means the line begins with this text. The match stops
    // before the impressions per minute, which depend on the run time, and the next check picks up
    // after that figure.
    EXPECT_EQ(line.rfind("ads: Interstitial requests 3, fills 2, shows 2, closes 1, rewards 0, "
                         "revenue $0.006000; fill rate 66.7%, opportunities 4, shown 2 (show "
                         "rate 50.0%), impressions ",
                         0),
              0u)
        << line;
    EXPECT_NE(line.find(" a minute, 0.50 a level, eCPM $3.0000, refused: not_loaded 1, paced 1"),
              std::string::npos)
        << line;
}

TEST_F(AdReportTest, TheJsonReportReadsBackWithItsVersionAndFigures) {
    const app::AdReport report = FourBreaks();
    test::TempFolder folder;
    const std::filesystem::path file = folder.Path() / "report.json";
    std::string error;
    ASSERT_TRUE(report.Write(file, error)) << error;
    std::ifstream in(file);
    const nlohmann::json doc = nlohmann::json::parse(in);
    EXPECT_EQ(doc["version"], app::AdReport::kVersion);
    EXPECT_EQ(doc["levels"], 4);
    EXPECT_DOUBLE_EQ(doc["runSeconds"].get<double>(), report.runSeconds);
    const nlohmann::json& inter = doc["formats"]["Interstitial"];
    EXPECT_EQ(inter["requests"], 3);
    EXPECT_EQ(inter["fills"], 2);
    EXPECT_DOUBLE_EQ(inter["fillRate"].get<double>(), 2.0 / 3.0);
    EXPECT_EQ(inter["opportunities"], 4);
    EXPECT_EQ(inter["shown"], 2);
    EXPECT_DOUBLE_EQ(inter["showRate"].get<double>(), 0.5);
    EXPECT_EQ(inter["impressions"], 2);
    EXPECT_DOUBLE_EQ(inter["revenue"].get<double>(), 0.006);
    EXPECT_DOUBLE_EQ(inter["ecpm"].get<double>(), 3.0);
    EXPECT_EQ(inter["refusals"], (nlohmann::json{{"not_loaded", 1}, {"paced", 1}}));
    // A rate without a value is written as null, so a reader can tell it from a real zero.
    EXPECT_TRUE(doc["formats"]["MRec"]["fillRate"].is_null());
    EXPECT_EQ(doc["formats"].size(), 5u);
    EXPECT_EQ(doc["fullScreenGaps"]["count"], 1);
    EXPECT_EQ(doc["fullScreenGaps"]["min"], doc["fullScreenGaps"]["median"]);

    // Write does not create missing parent folders: it returns false and names the path in the
    // error.
    EXPECT_FALSE(report.Write(folder.Path() / "no-such-folder" / "report.json", error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
}

}  // namespace
