/*
 * Checks the static FBAnalytics facade together with the real QZAnalysisManager it forwards to. An
 * event name is first logged with a QZ_ prefix by the facade, then logged and sent without it by
 * the manager. The tests vary the manager's state: ready, still waiting for its dependency check,
 * absent, destroyed, or with a failing backend. In none of these may the caller notice a failure;
 * the differences show in the log and in the recorded events.
 */
#include "analytics/FBAnalytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/QZAnalysisManager.h"
#include "support/SystemFixture.h"

namespace {

using analytics::FBAnalytics;
using analytics::QZAnalysisManager;

constexpr const char* kNoManager =
    "QZAnalysisManager instance is null. Make sure the instance is initialized before accessing "
    "it.";

class FBAnalyticsTest : public testing_support::SystemFixture {
  protected:
    /// A started manager; its dependency check answered "available" when `ready`.
    QZAnalysisManager& CreateManager(bool ready) {
        // The first frame starts the manager, which then asks for the dependency check. The check
        // can be answered only after that, and a second frame lets the manager take in the answer.
        engine::GameObject& o = engine().CreateObject("Persistent");
        QZAnalysisManager& m = o.AddComponent<QZAnalysisManager>();
        Frame();
        if (ready) {
            analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
            Frame();
        }
        // Start-up leaves its own log lines and backend calls behind. They are cleared so that the
        // tests can compare whole lists.
        log_.Clear();
        analytics.calls.Clear();
        return m;
    }
};

TEST_F(FBAnalyticsTest, LogsThePrefixedNameAndSendsTheBareName) {
    CreateManager(true);
    FBAnalytics::CustomEvent("Level_3_Completed");
    // The facade's line, then the manager's own line with the name as sent.
    EXPECT_EQ(log_.Texts(),
              (std::vector<std::string>{"QZ_Level_3_Completed", "Level_3_Completed"}));
    ASSERT_EQ(analytics.Events().size(), 1u);
    EXPECT_EQ(analytics.Events()[0].name, "Level_3_Completed");
    EXPECT_FALSE(analytics.Events()[0].withParameters);
}

TEST_F(FBAnalyticsTest, WithoutALiveManagerTheEventIsDroppedAfterTheManagersErrorLine) {
    // Never created, then created and destroyed: both read as none.
    for (const bool created : {false, true}) {
        SCOPED_TRACE(created ? "destroyed manager" : "no manager");
        if (created) {
            // The manager is made fully ready first, so the missing event can be blamed on its
            // destruction and not on an unfinished start.
            QZAnalysisManager& m = CreateManager(true);
            engine().Destroy(m.gameObject());
            Frame();
            log_.Clear();
        }
        FBAnalytics::CustomEvent("Level_7_Completed");
        EXPECT_EQ(log_.Errors(), std::vector<std::string>{kNoManager});
        // The error is the sole line: without a manager not even the prefixed name is logged.
        EXPECT_EQ(log_.Texts(), std::vector<std::string>{kNoManager});
        EXPECT_TRUE(analytics.Events().empty());
        log_.Clear();
    }
}

TEST_F(FBAnalyticsTest, BeforeAnalyticsAreOnOnlyThePrefixedLineIsWritten) {
    // The dependency check stays unanswered, so the facade finds a manager and writes its line,
    // but the manager neither logs nor sends.
    CreateManager(false);
    FBAnalytics::CustomEvent("Level_2_Completed");
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{"QZ_Level_2_Completed"});
    EXPECT_TRUE(analytics.calls.Calls().empty());
}

TEST_F(FBAnalyticsTest, BackendFailureIsLoggedAndNeverReachesTheCaller) {
    CreateManager(true);
    // The last argument limits the failure to one call, which lets the second event below succeed.
    analytics.calls.ThrowOn("LogEvent", "analytics backend offline", 1);
    EXPECT_NO_THROW(FBAnalytics::CustomEvent("Level_4_Completed"));
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors()[0].find("analytics backend offline"), std::string::npos);
    // The failed event is not recorded as sent, and it does not turn up later beside the next one.
    EXPECT_TRUE(analytics.Events().empty());
    // Nothing is retried; the next event goes out as usual.
    FBAnalytics::CustomEvent("Level_5_Completed");
    EXPECT_EQ(analytics.EventNames(), std::vector<std::string>{"Level_5_Completed"});
}

}  // namespace
