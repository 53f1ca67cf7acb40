/*
 * Runs GarbageMemoryManager frame by frame against a fake collector and checks which request each
 * heap figure produces. The fixture registers the fake as the engine's collector service, so a
 * test only has to create the component, set a heap size, run a frame and read the fake's call
 * log. What the manager does in a frame depends on earlier frames as well as on the current
 * figure, so the main test feeds it sequences and starts each one with a new manager.
 */
#include "prompts/GarbageMemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "engine/GameObject.h"
#include "support/FakeGarbageCollector.h"
#include "support/SystemFixture.h"

namespace {

using platform::GarbageCollectorMode;
using prompts::GarbageMemoryManager;

constexpr std::int64_t kMiB = 1 << 20;
// Taken from the manager so that the boundary cases follow the mark. The fixed figures in the
// table still assume it lies from 90 MiB up to just below 150 MiB: 90 MiB must get a step and 150
// MiB a blocking collection.
constexpr std::int64_t kHigh = GarbageMemoryManager::kHighWater;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

class GarbageMemoryManagerTest : public testing_support::SystemFixture {
  protected:
    // Members are built before this body runs, so the registered pointer refers to a live fake by
    // the time a test creates a manager.
    GarbageMemoryManagerTest() { engine().services().Set<platform::GarbageCollector>(&collector); }

    GarbageMemoryManager& Create() {
        return engine().CreateObject("GarbageMemoryManager").AddComponent<GarbageMemoryManager>();
    }

    /// What the manager asked for in one frame with the heap at `bytes`: "step", "collect 0",
    /// or "" for nothing.
    std::string FrameAt(std::int64_t bytes) {
        // The log is cleared first so that the counts cover this frame alone.
        collector.calls.Clear();
        collector.SetHeapBytes(bytes);
        Frame();
        const int steps = collector.calls.Count("CollectIncremental");
        const int blocking = collector.calls.Count("Collect");
        EXPECT_EQ(collector.calls.Count("CollectAll"), 0);
        EXPECT_LE(steps + blocking, 1) << "one request a frame at most";
        if (steps) {
            return "step";
        }
        if (blocking) {
            // "Collect(" is eight characters long, so index 8 is the first character of the
            // argument: "Collect(0" gives "0". Only one digit is kept.
            return "collect " + collector.calls.LinesOf("Collect")[0].substr(8, 1);
        }
        return "";
    }

    fakes::FakeGarbageCollector collector;
};

TEST_F(GarbageMemoryManagerTest, ItSwitchesAutomaticCollectionOffForGoodBeforeItsFirstFrame) {
    GarbageMemoryManager& manager = Create();
    // Adding the component leaves the mode alone; the switch comes with the first frame.
    EXPECT_EQ(collector.Mode(), GarbageCollectorMode::Enabled);
    collector.SetHeapBytes(30 * kMiB);
    Frame();
    EXPECT_EQ(collector.calls.LinesOf("SetMode"), std::vector<std::string>{"SetMode(Disabled)"});
    EXPECT_EQ(collector.Mode(), GarbageCollectorMode::Disabled);
    engine().Destroy(manager.gameObject());
    Frames(3);
    EXPECT_EQ(collector.Mode(), GarbageCollectorMode::Disabled);
}

TEST_F(GarbageMemoryManagerTest, EachFrameAsksForWhatTheHeapFigureCallsFor) {
    struct Case {
        const char* name;
        /// The heap figure of each frame and the request expected in it.
        std::vector<std::pair<std::int64_t, std::string>> frames;
    };
    // Two figures decide the outcome. Above the high-water mark a blocking collection comes
    // whatever happened before. Otherwise a step comes once the heap reaches the next mark, which
    // a shrink moves to the new size plus 8 MiB: falling from 60 to 50 MiB puts it at 58 MiB.
    // Growth does not move it, so 58 MiB and one byte more both get steps. Near the top of the
    // 64-bit range that addition would overflow, hence the kMax case.
    const Case cases[] = {
        {"a heap that only grows gets a step every frame until it first shrinks",
         {{30 * kMiB, "step"}, {30 * kMiB, "step"}, {31 * kMiB, "step"}, {90 * kMiB, "step"}}},
        {"the high-water mark: at it a step, one byte above it a blocking collection",
         {{kHigh - 1, "step"},
          {kHigh, "step"},
          {kHigh + 1, "collect 0"},
          {kHigh + 1, "collect 0"},
          {kHigh, ""}}},
        {"after a shrink to 50 MiB the next step comes at 58 MiB",
         {{60 * kMiB, "step"},
          {50 * kMiB, ""},
          {58 * kMiB - 1, ""},
          {58 * kMiB, "step"},
          {58 * kMiB + 1, "step"},
          {58 * kMiB + 1, "step"}}},
        {"a shrink that leaves the heap above the mark still collects; the step waits after it",
         {{200 * kMiB, "collect 0"},
          {150 * kMiB, "collect 0"},
          {kHigh, ""},
          {kHigh + 8 * kMiB - 1, "collect 0"},
          {kHigh - 1, ""},
          {kHigh, ""}}},
        {"a heap figure at the top of the range does not overflow the next mark",
         {{kMax, "collect 0"}, {kMax - 1, "collect 0"}, {kMax - 2, "collect 0"}}},
        {"an empty heap after a shrink waits for 8 MiB of growth",
         {{kMiB, "step"}, {0, ""}, {8 * kMiB - 1, ""}, {8 * kMiB, "step"}}},
    };
    for (const Case& c : cases) {
        collector.SetHeapBytes(0);
        GarbageMemoryManager& manager = Create();
        // The start, with a heap of 0: a step (0 is at the first mark).
        Frame();
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(FrameAt(c.frames[i].first), c.frames[i].second)
                << c.name << ", frame " << i << " at " << c.frames[i].first << " bytes";
        }
        // The old manager must be gone before the next case creates its own; two live managers
        // could each make a request and break FrameAt's limit of one.
        engine().Destroy(manager.gameObject());
        Frame();
    }
}

TEST_F(GarbageMemoryManagerTest, TheStepIsHandedTheCollectorsWholeTimeSlice) {
    Create();
    Frame();
    EXPECT_EQ(collector.calls.LinesOf("CollectIncremental"),
              std::vector<std::string>{"CollectIncremental(3000000)"});
    // Changing the slice between frames shows that it is read anew for each step and not kept from
    // the start.
    collector.SetIncrementalTimeSliceNs(7);
    collector.calls.Clear();
    Frame();
    EXPECT_EQ(collector.calls.LinesOf("CollectIncremental"),
              std::vector<std::string>{"CollectIncremental(7)"});
}

TEST_F(GarbageMemoryManagerTest, EnableGcSwitchesAutomaticCollectionBackOnThenCollectsAll) {
    Create();
    Frame();
    ASSERT_EQ(collector.Mode(), GarbageCollectorMode::Disabled);
    collector.calls.Clear();
    adpolicy::AdConstants::EnableGC();
    // The whole log is compared in order, with no frame run in between, so both calls must happen
    // inside EnableGC and the mode must change first.
    EXPECT_EQ(collector.calls.Lines(),
              (std::vector<std::string>{"SetMode(Enabled)", "CollectAll()"}));
    EXPECT_EQ(collector.Mode(), GarbageCollectorMode::Enabled);
}

}  // namespace
