/*
 * Checks that the analytics fake holds dependency callbacks until told to complete them, keeps
 * events as sent, and stays unchanged when a call throws.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/FakeAnalyticsService.h"

namespace {

using platform::DependencyStatus;
using ::testing::ElementsAre;

TEST(FakeAnalyticsService, KeepsParameterOrderAndTypesAndCompletesChecksOnRequest) {
    fakes::FakeAnalyticsService analytics;
    std::vector<DependencyStatus> statuses;
    analytics.CheckAndFixDependencies([&](DependencyStatus s) { statuses.push_back(s); });
    EXPECT_TRUE(statuses.empty());
    analytics.CompleteDependencyCheck(DependencyStatus::UnavailableMissing);
    EXPECT_THAT(statuses, ElementsAre(DependencyStatus::UnavailableMissing));
    // The first completion removed the callback from the queue, so a second has nothing to answer
    // and throws.
    EXPECT_THROW(analytics.CompleteDependencyCheck(DependencyStatus::Available), std::logic_error);

    // The record marks types: text is quoted, a double is bare and an integer ends in i, so 3
    // becomes 3i.
    analytics.LogEvent(
        "ad_impression",
        {{"ad_source", std::string("NetA")}, {"value", 0.25}, {"count", std::int64_t{3}}});
    analytics.LogEvent("Level_3_Completed");
    EXPECT_THAT(analytics.calls.LinesOf("LogEvent"),
                ElementsAre("LogEvent(ad_impression, ad_source=\"NetA\", value=0.25, count=3i)",
                            "LogEvent(Level_3_Completed)"));
    ASSERT_EQ(analytics.Events().size(), 2u);
    EXPECT_TRUE(std::holds_alternative<double>(analytics.Events()[0].parameters[1].value));
    EXPECT_FALSE(analytics.Events()[1].withParameters);

    // The throw comes from recording the call, which happens before the event is stored.
    analytics.calls.ThrowOn("LogEvent", "not initialised");
    EXPECT_THROW(analytics.LogEvent("lost"), std::runtime_error);
    EXPECT_EQ(analytics.Events().size(), 2u) << "a throwing call changes nothing";
}

}  // namespace
