/*
 * Checks the line that opens a run's record: its start time, product, version, seed and settings.
 * The same run is written twice, differing only in whether the settings came from a file, and both
 * lines are read back as JSON.
 */
#include "backends/sim/SimRecord.h"

#include <gtest/gtest.h>

#include "support/SimFixture.h"

namespace {

using platform::sim::SimRecord;

class SimRecordTest : public testing_support::SimFixture {};

TEST_F(SimRecordTest, RunLineNamesTheStartTheBuildTheSeedAndEverySettingInEffect) {
    settings.alertDismissSeconds = 0.25;
    settings.installedPackages = {"com.android.vending"};
    // Once with the settings read from the file, once with the defaults of an absent file.
    for (const bool fromFile : {true, false}) {
        SimRecord::WriteRunLine(
            file,
            SimRecord::Run{engine::DateTime::FromCivil(2026, 12, 23, 20, 31, 7.0), "webgrab",
                           "0.1.0", 9, fromFile},
            settings);
    }
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    const std::string settingsJson =
        R"({"dependencyStatus":"Available","dependencyCheckSeconds":0.5,)"
        R"("engineAnalyticsResult":"Ok","alertDismissSeconds":0.25,"reviewRequestSeconds":0.5,)"
        R"("reviewLaunchSeconds":1.0,"reviewRequestFails":false,)"
        R"("installedPackages":["com.android.vending"]})";
    // Objects of type ordered_json keep their keys in order and compare them in order, so a key
    // that moves fails this as much as a changed value does.
    EXPECT_EQ(records[0], nlohmann::ordered_json::parse(
                              R"({"run":"12/23/2026 20:31:07","product":"webgrab",)"
                              R"("version":"0.1.0","seed":9,"settingsFile":"sim-settings.json",)"
                              R"("settings":)" +
                              settingsJson + "}"));
    // Without a settings file the key stays in the line with null as its value, and the settings
    // in effect are still written out.
    EXPECT_TRUE(records[1]["settingsFile"].is_null());
    EXPECT_EQ(records[1]["settings"], records[0]["settings"]);
}

}  // namespace
