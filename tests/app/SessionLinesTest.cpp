/*
 * Checks which log lines a live SessionLines passes to its callback, and that each is stamped with
 * the virtual clock's time at the moment of logging.
 */
#include "app/SessionLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "support/LogCapture.h"

namespace {

TEST(SessionLinesTest, EachReportersMilestoneLineBecomesOneStampedLineAndNothingElseDoes) {
    testing_support::LogCapture quiet;
    engine::VirtualClock clock;
    std::vector<std::string> printed;
    {
        const app::SessionLines lines(clock, [&](const std::string& l) { printed.push_back(l); });
        clock.Advance(62.42);
        engine::Log::Info("QZ_Session_1_Minutes");
        // The event facade's lines and the bare event names are not milestones.
        engine::Log::Info("QZ_Level_5_Completed");
        engine::Log::Info("Session_1_Minutes");
        // The clock adds up: 62.42 + 58.41 gives the 120.83 s expected below.
        clock.Advance(58.41);
        engine::Log::Info("QZ_Event Session_5_Minute");
    }
    // Logged after the block has destroyed `lines`, so this milestone must not reach `printed`,
    // which outlives it.
    engine::Log::Info("QZ_Session_2_Minutes");
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "session: Session_1_Minutes (per-minute count) at 62.42 s",
                           "session: Session_5_Minute (time since start-up) at 120.83 s"}));
}

}  // namespace
