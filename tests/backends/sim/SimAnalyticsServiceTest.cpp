/*
 * Drives the simulated analytics service on the fixture's timers, record file and settings, and
 * checks the JSON records and log lines it leaves. A dependency check is the part that takes time:
 * the call is recorded at once, and the callback and a second record follow when the configured
 * seconds have been run. The settings choose the answer, unless a fault given to the constructor
 * picks that check. RunFor moves time on inside the test body, so callbacks can capture locals by
 * reference.
 */
#include "backends/sim/SimAnalyticsService.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/SimFixture.h"

namespace {

using nlohmann::ordered_json;
using platform::DependencyStatus;

class SimAnalyticsServiceTest : public testing_support::SimFixture {};

TEST_F(SimAnalyticsServiceTest, EveryCallIsOneJsonLineAndOneLogLine) {
    platform::sim::SimAnalyticsService service(timers, file, settings);
    // One frame is run first, so the records below carry frame 1 rather than 0.
    Frame();
    service.SetConsent({{platform::ConsentType::AdUserData, platform::ConsentStatus::Granted},
                        {platform::ConsentType::AdStorage, platform::ConsentStatus::Denied}});
    service.SetCrashReportCollectionEnabled(true);
    service.ObtainDefaultAppInstance();
    service.LogEvent("Level_1_Completed");
    service.LogEvent(
        "ad_impression",
        {{"ad_source", std::string("NetworkA")}, {"value", 0.25}, {"count", std::int64_t{3}}});

    const auto records = Records();
    ASSERT_EQ(records.size(), 5u);
    // Comparing the dumped text of an ordered_json also pins the order of the members, which
    // comparing single members would not.
    EXPECT_EQ(
        records[0].dump(),
        R"({"frame":1,"service":"AnalyticsService","call":"SetConsent","consent":[)"
        R"({"type":"AdUserData","status":"Granted"},{"type":"AdStorage","status":"Denied"}]})");
    EXPECT_EQ(records[1]["call"], "SetCrashReportCollectionEnabled");
    EXPECT_EQ(records[1]["enabled"], true);
    EXPECT_EQ(records[2]["call"], "ObtainDefaultAppInstance");
    // An event logged without parameters has no `parameters` member at all, not an empty one.
    EXPECT_EQ(
        records[3].dump(),
        R"({"frame":1,"service":"AnalyticsService","call":"LogEvent","name":"Level_1_Completed"})");
    EXPECT_EQ(records[4]["parameters"].dump(),
              R"([{"name":"ad_source","type":"string","value":"NetworkA"},)"
              R"({"name":"value","type":"double","value":0.25},)"
              R"({"name":"count","type":"int","value":3}])");
    ASSERT_EQ(log_.Texts().size(), 5u);
    // The log line is the class name followed by exactly the text of the record.
    EXPECT_EQ(log_.Texts()[3], "SimAnalyticsService: " + records[3].dump());
}

TEST_F(SimAnalyticsServiceTest, DependencyCheckAnswersOnTheMainThreadInALaterFrame) {
    struct Case {
        DependencyStatus answer;
        const char* text;
    };
    for (const Case& c : {Case{DependencyStatus::Available, "Available"},
                          Case{DependencyStatus::UnavailableMissing, "UnavailableMissing"}}) {
        // Set before the service is made, so that each round's service works with its own answer.
        settings.dependencyAnswer = c.answer;
        platform::sim::SimAnalyticsService service(timers, file, settings);
        std::optional<DependencyStatus> answer;
        service.CheckAndFixDependencies([&](DependencyStatus s) { answer = s; });
        EXPECT_FALSE(answer);
        // The two runs stop 0.05 seconds before and 0.05 seconds after the answer is due, so both
        // an early and a late answer fail.
        RunFor(settings.dependencyCheckSeconds - 0.05);
        EXPECT_FALSE(answer);
        RunFor(0.1);
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.answer);
        const auto records = Records();
        // The file is not emptied between rounds: after the second it holds four records. Counting
        // from the end finds the round's own pair.
        EXPECT_EQ(records[records.size() - 2]["call"], "CheckAndFixDependencies");
        EXPECT_EQ(records.back()["call"], "DependencyCheckAnswer");
        EXPECT_EQ(records.back()["status"], c.text);
    }
}

TEST_F(SimAnalyticsServiceTest, TheDependencyFaultMakesTheCheckItPicksAnswerItsStatus) {
    settings.dependencyAnswer = DependencyStatus::Available;
    platform::sim::Fault fault;
    ASSERT_EQ(platform::sim::ParseFault("analytics:dependency-fails=update-required@2", fault), "");
    platform::sim::SimAnalyticsService service(timers, file, settings, {fault}, 3);
    std::vector<DependencyStatus> answers;
    for (int i = 0; i < 3; ++i) {
        service.CheckAndFixDependencies([&](DependencyStatus s) { answers.push_back(s); });
        // Runs each check to its answer before the next starts, so the checks are occasions 1, 2
        // and 3 and `@2` picks the middle one.
        RunFor(settings.dependencyCheckSeconds + 0.1);
    }
    EXPECT_EQ(answers, (std::vector<DependencyStatus>{DependencyStatus::Available,
                                                      DependencyStatus::UnavailableUpdateRequired,
                                                      DependencyStatus::Available}));
    // The checks that the fault passes over must not name it, so exactly one record may carry it.
    int faults = 0;
    for (const ordered_json& record : Records()) {
        if (record.contains("fault")) {
            EXPECT_EQ(record["fault"], "analytics:dependency-fails=update-required@2");
            EXPECT_EQ(record["occasion"], 2);
            ++faults;
        }
    }
    EXPECT_EQ(faults, 1);
}

}  // namespace
