/*
 * Tests loading the settings of a simulated ad network from one JSON file with a section per ad
 * format. Load lays the members it finds over the defaults and, in the cases here, still returns
 * usable settings when the file is absent or broken. Trouble is reported through the log: a
 * missing file or a bad value gets one line, an unknown member a warning, and a file that cannot
 * be read an error. Faults are written inside a section and take their target from it.
 */
#include "backends/sim/MediationSettings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using platform::AdFormat;
using platform::MediationErrorCode;
using platform::sim::MediationSettings;
using platform::sim::RewardOrder;

// Each test has its own folder and log capture, so the lines it counts are its own. Within a test
// the log keeps growing, which is why the looping tests compare against a count taken before each
// Load.
class MediationSettingsTest : public ::testing::Test {
  protected:
    // Replaces the former text. The stream closes at the end of the statement, so a Load that
    // follows sees the whole file.
    void Write(const std::string& text) {
        std::ofstream(folder / MediationSettings::kFileName, std::ios::binary) << text;
    }
    std::string FileName() const { return (folder / MediationSettings::kFileName).string(); }

    test::TempFolder folder;
    testing_support::LogCapture log;
};

TEST_F(MediationSettingsTest, AbsentFileGivesDefaultsThatFillEveryFormat) {
    const MediationSettings s = MediationSettings::Load(folder.Path());
    // Having no file is a normal case: one line names the path that was looked for, and it is not
    // an error.
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_NE(log.Texts()[0].find(FileName()), std::string::npos);
    EXPECT_TRUE(log.Errors().empty());
    for (AdFormat format : {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                            AdFormat::Rewarded, AdFormat::AppOpen}) {
        // The exact defaults are left open. The bounds ask only that ads mostly load, that the
        // latency range is not reversed and that a shown ad earns something.
        const auto& unit = s.For(format);
        EXPECT_GT(unit.fillRate, 0.5) << ToString(format);
        EXPECT_LT(unit.loadErrorRate, 0.1);
        EXPECT_LE(unit.loadLatencyMinSeconds, unit.loadLatencyMaxSeconds);
        EXPECT_GT(unit.revenue, 0.0);
        EXPECT_EQ(unit.revenuePrecision, "publisher_defined");
        EXPECT_EQ(unit.closesEarlyRate, 0.0) << "users watch rewarded ads to the end";
        EXPECT_EQ(unit.order, RewardOrder::RewardBeforeHidden);
    }
    EXPECT_GT(s.rewarded.showSeconds, s.interstitial.showSeconds);
}

TEST_F(MediationSettingsTest, SectionsOverrideOnlyTheKeysTheyName) {
    // Only rewarded and banner are present, so interstitial shows what a missing section keeps,
    // and showSeconds what a missing key keeps.
    Write(R"({"initializationSeconds": 2.5, "countryCode": "FR",
              "rewarded": {"fillRate": 0.25, "rewardOrder": "HiddenMissing",
                           "loadErrorCode": "NoNetwork", "closesEarlyRate": 0.5},
              "banner": {"refreshSeconds": 12, "networkName": "NetC"}})");
    const MediationSettings s = MediationSettings::Load(folder.Path());
    // The streamed text is evaluated only when the check fails, which is exactly when there is a
    // first line to show.
    EXPECT_TRUE(log.Texts().empty()) << log.Texts()[0];
    EXPECT_EQ(s.initializationSeconds, 2.5);
    EXPECT_EQ(s.countryCode, "FR");
    EXPECT_EQ(s.rewarded.fillRate, 0.25);
    EXPECT_EQ(s.rewarded.order, RewardOrder::HiddenMissing);
    EXPECT_EQ(s.rewarded.loadError, MediationErrorCode::NoNetwork);
    EXPECT_EQ(s.rewarded.closesEarlyRate, 0.5);
    // Keys the section leaves out keep the format's own default.
    EXPECT_EQ(s.rewarded.showSeconds, MediationSettings{}.rewarded.showSeconds);
    EXPECT_EQ(s.banner.refreshSeconds, 12.0);
    EXPECT_EQ(s.banner.networkName, "NetC");
    EXPECT_EQ(s.interstitial.fillRate, MediationSettings{}.interstitial.fillRate);
}

TEST_F(MediationSettingsTest, BadValuesFallBackNamingTheFileSectionAndKey) {
    struct Case {
        const char* text;
        const char* key;
    };
    // Each row breaks one rule with a value of the right JSON type, so the file itself still
    // loads. Names must match exactly, which "nofill" does not. A minimum latency of 3 above a
    // maximum of 1 is reported under the maximum's key.
    const Case cases[] = {
        {R"({"interstitial": {"fillRate": 1.5}})", "fillRate"},
        {R"({"interstitial": {"loadErrorRate": -0.1}})", "loadErrorRate"},
        {R"({"interstitial": {"loadErrorCode": "Broken"}})", "loadErrorCode"},
        {R"({"interstitial": {"displayErrorCode": "nofill"}})", "displayErrorCode"},
        {R"({"interstitial": {"rewardOrder": "Whenever"}})", "rewardOrder"},
        {R"({"interstitial": {"revenuePrecision": "guessed"}})", "revenuePrecision"},
        {R"({"interstitial": {"revenue": -1}})", "revenue"},
        {R"({"interstitial": {"refreshSeconds": 0}})", "refreshSeconds"},
        {R"({"interstitial": {"showSeconds": -3}})", "showSeconds"},
        {R"({"interstitial": {"loadLatencyMinSeconds": 3, "loadLatencyMaxSeconds": 1}})",
         "loadLatencyMaxSeconds"},
        {R"({"initializationSeconds": -2})", "initializationSeconds"},
    };
    const MediationSettings defaults;
    for (const Case& c : cases) {
        Write(c.text);
        const std::size_t before = log.Texts().size();
        const MediationSettings s = MediationSettings::Load(folder.Path());
        const auto lines = log.Texts();
        ASSERT_EQ(lines.size(), before + 1) << c.text;
        EXPECT_NE(lines.back().find(FileName()), std::string::npos) << lines.back();
        // The quotes are part of the search: 'revenue' with its closing quote cannot match a
        // message about 'revenuePrecision'.
        EXPECT_NE(lines.back().find(std::string("'") + c.key + "'"), std::string::npos)
            << lines.back();
        const auto& unit = s.interstitial;
        // Numbers need only end up in range, which leaves open whether a fillRate of 1.5 becomes
        // the default or the nearest bound. Names have no nearest value, so they must equal the
        // default.
        EXPECT_GE(unit.fillRate, 0.0);
        EXPECT_LE(unit.fillRate, 1.0);
        EXPECT_GE(unit.loadErrorRate, 0.0);
        EXPECT_LE(unit.loadLatencyMinSeconds, unit.loadLatencyMaxSeconds);
        EXPECT_GT(unit.refreshSeconds, 0.0);
        EXPECT_GE(unit.showSeconds, 0.0);
        EXPECT_GE(unit.revenue, 0.0);
        EXPECT_GE(s.initializationSeconds, 0.0);
        EXPECT_EQ(unit.loadError, defaults.interstitial.loadError);
        EXPECT_EQ(unit.displayError, defaults.interstitial.displayError);
        EXPECT_EQ(unit.order, defaults.interstitial.order);
        EXPECT_EQ(unit.revenuePrecision, defaults.interstitial.revenuePrecision);
    }
}

TEST_F(MediationSettingsTest, UnknownMembersAreWarningsNamingThemAndTheRestIsRead) {
    // The misspelled fillRat stands beside the real fillRate, whose 0.25 must still be read from
    // the same section.
    Write(R"({"initialisationSeconds": 4, "interstitial": {"fillRat": 0.5, "fillRate": 0.25}})");
    const MediationSettings s = MediationSettings::Load(folder.Path());
    EXPECT_DOUBLE_EQ(s.For(AdFormat::Interstitial).fillRate, 0.25);
    EXPECT_TRUE(log.Errors().empty());
    std::string warnings;
    for (const auto& line : log.Lines()) {
        if (line.type == engine::LogType::Warning) {
            warnings += line.text + "\n";
        }
    }
    EXPECT_NE(warnings.find("initialisationSeconds"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("fillRat"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find(FileName()), std::string::npos) << warnings;
}

TEST_F(MediationSettingsTest, UnreadableFileIsOneErrorAndTheDefaultsStay) {
    // Here the type or the syntax is wrong, not the range: text for a number, an array for a
    // section, the fraction 2.5 for a reward amount, and JSON that breaks off. Such input is one
    // error instead of a message per key.
    for (const char* text : {R"({"interstitial": {"fillRate": "high"}})", R"({"rewarded": [1, 2]})",
                             R"({"banner": {"rewardAmount": 2.5}})", R"({"interstitial": )"}) {
        Write(text);
        const std::size_t before = log.Errors().size();
        const MediationSettings s = MediationSettings::Load(folder.Path());
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), before + 1) << text;
        EXPECT_NE(errors.back().find(FileName()), std::string::npos) << errors.back();
        EXPECT_EQ(s.interstitial.fillRate, MediationSettings{}.interstitial.fillRate);
        EXPECT_EQ(s.rewarded.showSeconds, MediationSettings{}.rewarded.showSeconds);
    }
    // The first error belongs to the "high" row and names the member by its path, section first.
    EXPECT_NE(log.Errors()[0].find("interstitial.fillRate"), std::string::npos) << log.Errors()[0];
}

TEST_F(MediationSettingsTest, EachSectionsFaultsAreItsUnitsAndOnesThatDoNotReadAreLeftOut) {
    // The text has the sections as rewarded, appOpen, banner, but the description below lists
    // banner, rewarded, app-open, so section order does not follow the file. Within rewarded it
    // does: end-card comes before late. The section appOpen becomes the target app-open.
    Write(R"({"rewarded": {"faults": [{"kind": "end-card", "seconds": 8},
                                      {"kind": "late", "seconds": 5, "chance": 0.5}]},
              "appOpen": {"faults": [{"kind": "no-fill", "nth": 2},
                                     {"kind": "reward-after-close"}]},
              "banner": {"faults": [{"kind": "worker-thread", "from": 3}]}})");
    const MediationSettings s = MediationSettings::Load(folder.Path());
    EXPECT_EQ(platform::sim::Describe(s.Faults()),
              "banner:worker-thread@3+, rewarded:end-card=8, rewarded:late=5@50%, "
              "app-open:no-fill@2");
    const auto lines = log.Texts();
    // Four of the five faults are kept. The fifth is of a kind that only rewarded takes, and
    // dropping it accounts for the single line, which names the file and the section.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(FileName() + " (appOpen)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("the fault \"reward-after-close\" is left out: reward-after-close is "
                            "a fault of rewarded, not of app-open"),
              std::string::npos)
        << lines[0];
    // Checked again, as the ad network does with the settings it is given, they stay as they
    // are and say nothing more.
    MediationSettings again = s;
    again.Validate(FileName());
    EXPECT_EQ(platform::sim::Describe(again.Faults()), platform::sim::Describe(s.Faults()));
    EXPECT_EQ(log.Texts().size(), 1u);
}

}  // namespace
