/*
 * Sends one custom event to the simulated engine analytics and checks the returned result, the
 * JSON record and the log line.
 */
#include "backends/sim/SimEngineAnalytics.h"

#include <gtest/gtest.h>

#include "support/SimFixture.h"

namespace {

class SimEngineAnalyticsTest : public testing_support::SimFixture {};

TEST_F(SimEngineAnalyticsTest, EventIsOneJsonLineWithTypedDataAndTheChosenResult) {
    // The settings decide what CustomEvent returns, and the same result is written into the
    // record.
    settings.engineAnalyticsAnswer = platform::EngineAnalyticsResult::RateLimited;
    platform::sim::SimEngineAnalytics engineAnalytics(timers, file, settings);
    const auto result = engineAnalytics.CustomEvent(
        "Ads_Analysis",
        {{"1.0.0", std::string("ad_banner")}, {"n", std::int64_t{2}}, {"x", 1.5}, {"on", true}});
    EXPECT_EQ(result, platform::EngineAnalyticsResult::RateLimited);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    // The data comes out sorted by key, not in the order given: `on` was passed after `x` but is
    // recorded before it. No frame has been run, hence frame 0.
    EXPECT_EQ(
        records[0].dump(),
        R"({"frame":0,"service":"EngineAnalytics","call":"CustomEvent","name":"Ads_Analysis",)"
        R"("data":[{"key":"1.0.0","type":"string","value":"ad_banner"},)"
        R"({"key":"n","type":"int","value":2},{"key":"on","type":"bool","value":true},)"
        R"({"key":"x","type":"double","value":1.5}],"result":"RateLimited"})");
    EXPECT_EQ(log_.Texts().size(), 1u);
}

}  // namespace
