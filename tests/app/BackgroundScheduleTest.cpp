/*
 * Runs background stays against an engine on a virtual clock and checks when it is paused and
 * resumed. A frame listener writes down each change with the number of the frame, and the tests
 * compare that list with the expected one. The first test steps frame by frame through a table of
 * stays; the second makes one long jump over several of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/BackgroundSchedule.h"
#include "engine/FrameListener.h"
#include "support/EngineFixture.h"

namespace {

/// Writes down every pause and resume the engine passes on, with the clock's time.
class PauseLog final : public engine::FrameListener {
  public:
    explicit PauseLog(const engine::VirtualClock& clock) : clock_(clock) {}
    void ApplicationPaused(engine::Engine& /*engine*/, bool paused) override {
        entries.push_back((paused ? "pause@" : "resume@") + std::to_string(Frame()));
    }
    std::vector<std::string> entries;

  private:
    // Rounded to the nearest frame, since adding up 1/60 s many times does not give exact
    // multiples.
    long Frame() const { return std::lround(clock_.RealSeconds() * 60.0); }
    const engine::VirtualClock& clock_;
};

class BackgroundScheduleTest : public testing_support::EngineFixture {};

TEST_F(BackgroundScheduleTest, StaysPauseAndResumeTheEngineAtTheirFramesOnTheVirtualClock) {
    struct Case {
        const char* name;
        // Each stay is a start and a length in seconds, so {1.0, 5.0} lasts from second 1 to
        // second 6.
        std::vector<app::BackgroundStay> stays;
        /// Entries as "pause@F" / "resume@F", F the frame (of 1/60 s) before which it came.
        std::vector<std::string> expected;
    };
    // Second 1 is frame 60, but the schedule is told the coming time before the clock moves, so
    // the log says 59. In the same way the end at second 6 gives 359. Stays of 1 to 3 and 2 to 5
    // seconds merge into one that ends at 299.
    const Case cases[] = {
        {"none", {}, {}},
        {"one stay of the default length", {{1.0, 5.0}}, {"pause@59", "resume@359"}},
        {"at the start", {{0.0, 0.5}}, {"pause@0", "resume@29"}},
        {"two apart, given out of order",
         {{6.0, 1.0}, {1.0, 1.0}},
         {"pause@59", "resume@119", "pause@359", "resume@419"}},
        {"overlapping stays are one", {{1.0, 2.0}, {2.0, 3.0}}, {"pause@59", "resume@299"}},
        {"one inside another", {{1.0, 4.0}, {2.0, 1.0}}, {"pause@59", "resume@299"}},
        {"past the end of the run: paused, never back", {{9.0, 5.0}}, {"pause@539"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new clock and engine for each case, so that frame numbers start from 0 again.
        engine::VirtualClock clock;
        engine::Engine engine(MakeConfig(clock));
        PauseLog log(clock);
        engine.AddFrameListener(&log);
        app::BackgroundSchedule schedule(c.stays);
        // As the headless runner does: the schedule is told the time of the frame to come.
        for (int frame = 0; frame < 600; ++frame) {
            schedule.Apply(engine, clock.RealSeconds() + kFrame);
            clock.Advance(kFrame);
            engine.Tick();
        }
        EXPECT_EQ(log.entries, c.expected);
        // `log` is destroyed before `engine`, which must not keep a pointer to it.
        engine.RemoveFrameListener(&log);
        engine.Shutdown();
    }
}

TEST_F(BackgroundScheduleTest, ALongFrameCanPauseAndResumeAtOnceInOrder) {
    PauseLog log(clock_);
    engine().AddFrameListener(&log);
    app::BackgroundSchedule schedule({{1.0, 0.5}, {2.0, 0.5}});
    // The result is the number of changes made: two stays with a pause and a resume each. The
    // clock itself has not moved, so every entry is at frame 0.
    EXPECT_EQ(schedule.Apply(engine(), 10.0), 4);
    EXPECT_FALSE(schedule.paused());
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"pause@0", "resume@0", "pause@0", "resume@0"}));
    EXPECT_EQ(schedule.Apply(engine(), 20.0), 0);
    engine().RemoveFrameListener(&log);
}

}  // namespace
