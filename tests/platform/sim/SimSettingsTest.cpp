/*
 * Writes a settings file into a temporary folder, loads it with SimSettings::Load() and checks
 * both the values and what was logged. The cases run from no file, through a good file and a file
 * with some bad values, to one that is refused as a whole. Each falls back to defaults in its own
 * measure, and the captured log shows how loudly.
 */
#include "platform/sim/SimSettings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using platform::sim::SimSettings;

class SimSettingsTest : public ::testing::Test {
  protected:
    void Write(const std::string& text) {
        // The unnamed stream closes at the end of the statement, so Load() finds the complete
        // text. Writing again replaces the file.
        std::ofstream(folder / SimSettings::kFileName, std::ios::binary) << text;
    }
    test::TempFolder folder;
    testing_support::LogCapture log;
};

TEST_F(SimSettingsTest, AbsentFileGivesTheDefaultsWithOneLine) {
    const SimSettings s = SimSettings::Load(folder.Path());
    EXPECT_EQ(s.dependencyAnswer, platform::DependencyStatus::Available);
    EXPECT_EQ(s.engineAnalyticsAnswer, platform::EngineAnalyticsResult::Ok);
    EXPECT_EQ(s.dependencyCheckSeconds, 0.5);
    EXPECT_EQ(s.alertDismissSeconds, 2.0);
    EXPECT_FALSE(s.reviewRequestFails);
    EXPECT_TRUE(s.installedPackages.empty());
    // A missing file is worth one line in the log but is no error.
    EXPECT_EQ(log.Texts().size(), 1u);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SimSettingsTest, FileValuesAreReadAndNamesParsed) {
    // The whole numbers 3, 1 and 2 are accepted for seconds, and the unknown key is passed over
    // without a log line.
    Write(R"({"dependencyStatus": "UnavailableUpdateRequired", "dependencyCheckSeconds": 3,
              "engineAnalyticsResult": "Disabled", "alertDismissSeconds": 0.25,
              "reviewRequestSeconds": 1, "reviewLaunchSeconds": 2, "reviewRequestFails": true,
              "installedPackages": ["com.a", "com.b"], "unknownKey": 1})");
    const SimSettings s = SimSettings::Load(folder.Path());
    EXPECT_EQ(s.dependencyAnswer, platform::DependencyStatus::UnavailableUpdateRequired);
    EXPECT_EQ(s.engineAnalyticsAnswer, platform::EngineAnalyticsResult::Disabled);
    EXPECT_EQ(s.dependencyCheckSeconds, 3.0);
    EXPECT_EQ(s.alertDismissSeconds, 0.25);
    EXPECT_EQ(s.reviewRequestSeconds, 1.0);
    EXPECT_EQ(s.reviewLaunchSeconds, 2.0);
    EXPECT_TRUE(s.reviewRequestFails);
    EXPECT_EQ(s.installedPackages, (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(SimSettingsTest, BadValuesFallBackToTheirDefaultsNamingTheKey) {
    // Each value is bad in its own way: a name in the wrong case, a negative duration, a null and
    // a name that does not exist. Each costs its own key and one log line, so four lines are
    // expected.
    Write(R"({"dependencyStatus": "available", "alertDismissSeconds": -1,
              "reviewLaunchSeconds": null, "engineAnalyticsResult": "Fine"})");
    const SimSettings s = SimSettings::Load(folder.Path());
    EXPECT_EQ(s.dependencyAnswer, platform::DependencyStatus::Available);
    EXPECT_EQ(s.engineAnalyticsAnswer, platform::EngineAnalyticsResult::Ok);
    EXPECT_EQ(s.alertDismissSeconds, 2.0);
    EXPECT_EQ(s.reviewLaunchSeconds, 1.0);
    EXPECT_EQ(log.Texts().size(), 4u);
    for (const char* key : {"'dependencyStatus'", "'alertDismissSeconds'", "'reviewLaunchSeconds'",
                            "'engineAnalyticsResult'"}) {
        EXPECT_TRUE(log.Contains(key)) << key;
    }
}

TEST_F(SimSettingsTest, UnreadableFileGivesTheDefaultsWithAnError) {
    // The first text is cut off and is not valid JSON; the second is valid but gives text where a
    // true or false belongs. Either way the file is refused with one error, unlike the bad values
    // above.
    for (const char* text : {R"({"dependencyStatus": )", R"({"reviewRequestFails": "yes"})"}) {
        // Both rounds share one log, and the error count is per round.
        log.Clear();
        Write(text);
        const SimSettings s = SimSettings::Load(folder.Path());
        EXPECT_FALSE(s.reviewRequestFails);
        EXPECT_EQ(s.dependencyAnswer, platform::DependencyStatus::Available);
        // Stops the test here on a wrong count, as the next line reads the first error.
        ASSERT_EQ(log.Errors().size(), 1u) << text;
        EXPECT_NE(log.Errors()[0].find(SimSettings::kFileName), std::string::npos);
    }
}

}  // namespace
