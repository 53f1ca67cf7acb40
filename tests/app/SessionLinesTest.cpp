/*
 * Fires named analytics events at a listener on a virtual clock and compares the text lines it
 * prints, so the stamps are exact. The listener lives in an inner scope, which puts the last event
 * after its end.
 */
#include "app/SessionLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/NamedEvents.h"
#include "engine/Clock.h"

namespace {

using analytics::NamedEventSource;

TEST(SessionLinesTest, EachReportersMilestoneBecomesOneStampedLineAndNothingElseDoes) {
    engine::VirtualClock clock;
    std::vector<std::string> printed;
    {
        const app::SessionLines lines(clock, [&](const std::string& l) { printed.push_back(l); });
        clock.Advance(62.42);
        analytics::NamedEvents::Fire(NamedEventSource::SessionMinutes, "Session_1_Minutes");
        // The event facade's events are not milestones.
        analytics::NamedEvents::Fire(NamedEventSource::EventFacade, "Level_5_Completed");
        // 62.42 + 58.41 gives the 120.83 s of the second line.
        clock.Advance(58.41);
        analytics::NamedEvents::Fire(NamedEventSource::SessionTime, "Session_5_Minute");
    }
    // `lines` is destroyed by now, so this event must print nothing.
    analytics::NamedEvents::Fire(NamedEventSource::SessionMinutes, "Session_2_Minutes");
    EXPECT_EQ(printed, (std::vector<std::string>{
                           "session: Session_1_Minutes (per-minute count) at 62.42 s",
                           "session: Session_5_Minute (time since start-up) at 120.83 s"}));
}

}  // namespace
