/*
 * Checks how a garbage collector interface is carried out by trimming a C allocator: which
 * allocator calls each request makes, in what order, and how often the heap figures are read
 * again. Most tests hand the collector a recording allocator whose functions append to one shared
 * journal and answer from two shared byte counts. A test builds the collector first, then sets the
 * counts, runs requests and compares the whole journal, so an extra or missing call fails it too.
 * The last test runs on the real C allocator and compares the figures around known allocations.
 */
#include "backends/desktop/AllocatorGarbageCollector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::GarbageCollectorMode;
using platform::desktop::AllocatorGarbageCollector;

/// What the collector asked of the allocator, in order. The allocator functions are plain
/// function pointers, so the journal is a static that each test clears.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}
// The figures function reads these two when it is called, not when the collector is built, so a
// test can change them between queries.
std::int64_t heapBytes = 0;
std::int64_t freeBytes = 0;

// Resets the journal and both counts as a side effect. Figures must therefore be set after the
// collector is constructed, and a journal must be checked before a second collector is built in
// the same test.
AllocatorGarbageCollector::Allocator RecordingAllocator() {
    Journal().clear();
    heapBytes = 0;
    freeBytes = 0;
    return AllocatorGarbageCollector::Allocator{
        [] {
            Journal().push_back("figures");
            return AllocatorGarbageCollector::HeapFigures{heapBytes, freeBytes};
        },
        [](std::size_t pad) { Journal().push_back("trim " + std::to_string(pad)); },
        [](int bytes) { Journal().push_back("trim threshold " + std::to_string(bytes)); },
    };
}

TEST(AllocatorGarbageCollectorTest, EachOperationMapsToTheAllocatorsTrimming) {
    const std::string pad = std::to_string(AllocatorGarbageCollector::kIncrementalPadBytes);
    struct Case {
        const char* name;
        void (*run)(AllocatorGarbageCollector&);
        std::vector<std::string> asked;
        GarbageCollectorMode modeAfter;
    };
    // The step case asks for 3 ns, which is zero whole microseconds, and still trims because the
    // recorded free figure is 0. No heap query came before it, so the step reads the figures
    // itself and "figures" stands ahead of the trim.
    const Case cases[] = {
        {"nothing asked: the allocator keeps its own settings",
         [](AllocatorGarbageCollector&) {},
         {},
         GarbageCollectorMode::Enabled},
        {"disabled: automatic trimming off",
         [](AllocatorGarbageCollector& gc) { gc.SetMode(GarbageCollectorMode::Disabled); },
         {"trim threshold -1"},
         GarbageCollectorMode::Disabled},
        {"enabled again: the default threshold",
         [](AllocatorGarbageCollector& gc) {
             gc.SetMode(GarbageCollectorMode::Disabled);
             gc.SetMode(GarbageCollectorMode::Enabled);
         },
         {"trim threshold -1", "trim threshold 131072"},
         GarbageCollectorMode::Enabled},
        {"a blocking collection of any generation trims everything",
         [](AllocatorGarbageCollector& gc) {
             // Generations 0 and 5 journal the same "trim 0" as CollectAll: the number has no
             // effect on what is asked, and no pad is kept.
             gc.Collect(0);
             gc.Collect(5);
             gc.CollectAll();
         },
         {"trim 0", "trim 0", "trim 0"},
         GarbageCollectorMode::Enabled},
        {"an incremental step keeps a pad at the top",
         [](AllocatorGarbageCollector& gc) { EXPECT_FALSE(gc.CollectIncremental(3)); },
         {"figures", "trim " + pad},
         GarbageCollectorMode::Enabled},
    };
    for (const Case& c : cases) {
        AllocatorGarbageCollector gc(RecordingAllocator());
        c.run(gc);
        EXPECT_EQ(Journal(), c.asked) << c.name;
        EXPECT_EQ(gc.Mode(), c.modeAfter) << c.name;
    }
}

TEST(AllocatorGarbageCollectorTest, AStepTrimsOnlyWhenTheFreeMemoryFitsItsBudget) {
    const std::string pad = std::to_string(AllocatorGarbageCollector::kIncrementalPadBytes);
    constexpr std::uint64_t kSlice = AllocatorGarbageCollector::kIncrementalTimeSliceNs;
    // The division comes first and truncates: 6291456 / 1000 gives 6291 bytes a microsecond, and
    // 3000 of them give 18873000, slightly under 18 MiB.
    const std::int64_t fits = AllocatorGarbageCollector::TrimmableBytes(kSlice);
    // 6 MiB per millisecond, counted in whole microseconds: about 18 MiB in the 3 ms slice.
    EXPECT_EQ(fits, 3000 * ((6 << 20) / 1000));
    struct Case {
        std::uint64_t budgetNs;
        std::int64_t free;
        bool trims;
    };
    // The limit is inclusive: a free figure equal to it still trims, one byte more does not. 999
    // ns rounds down to zero microseconds, hence to zero bytes.
    const Case cases[] = {
        {kSlice, 0, true},
        {kSlice, fits - 1, true},
        {kSlice, fits, true},
        {kSlice, fits + 1, false},
        // Under a microsecond nothing fits but an allocator with nothing free.
        {999, 0, true},
        {999, 1, false},
        // The largest budget saturates instead of wrapping round to a small one.
        {UINT64_MAX, INT64_MAX, true},
    };
    for (const Case& c : cases) {
        AllocatorGarbageCollector gc(RecordingAllocator());
        // Has to follow the construction above, which sets the count back to 0.
        freeBytes = c.free;
        // The heap query of the frame gives the step its free figure: one walk for both.
        (void)gc.HeapBytesInUse();
        // With the count zeroed after the query, a step that read afresh would see nothing free
        // and trim even in the cases that expect no trim. The single "figures" in the journal
        // confirms that the step used the earlier read.
        freeBytes = 0;
        const bool moreWork = gc.CollectIncremental(c.budgetNs);
        const std::vector<std::string> asked =
            c.trims ? std::vector<std::string>{"figures", "trim " + pad}
                    : std::vector<std::string>{"figures"};
        EXPECT_EQ(Journal(), asked) << c.budgetNs << " ns, " << c.free << " bytes free";
        // The step reports more work exactly when it left the free memory untrimmed.
        EXPECT_EQ(moreWork, !c.trims) << c.budgetNs << " ns, " << c.free << " bytes free";
    }
    // Unclamped, the product would be about 1.16e20 bytes, over the signed 64-bit maximum of about
    // 9.22e18.
    EXPECT_EQ(AllocatorGarbageCollector::TrimmableBytes(UINT64_MAX), INT64_MAX);
}

TEST(AllocatorGarbageCollectorTest, HeapSizeIsTheFigureOfTheLatestReadOneInThirtyQueries) {
    constexpr int kEvery = AllocatorGarbageCollector::kQueriesPerRead;
    ASSERT_EQ(kEvery, 30);
    AllocatorGarbageCollector gc(RecordingAllocator());
    // The allocator's figure grows by a MiB before each query; the answers step with the reads.
    std::vector<std::int64_t> answers;
    // 61 queries, so that the reads fall on queries 0, 30 and 60 and the last one begins a third
    // period.
    for (int query = 0; query < 2 * kEvery + 1; ++query) {
        heapBytes = std::int64_t{50 + query} << 20;
        answers.push_back(gc.HeapBytesInUse() >> 20);
    }
    std::vector<std::int64_t> expected;
    for (int query = 0; query < 2 * kEvery + 1; ++query) {
        // Evaluated left to right, the integer division rounds the query down to its period's
        // start: query 29 expects 50, query 30 expects 80, query 60 expects 110.
        expected.push_back(50 + query / kEvery * kEvery);
    }
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"figures", "figures", "figures"}));
    EXPECT_EQ(gc.IncrementalTimeSliceNs(), 3'000'000u);

    // One query per read: each answers the allocator's figure of the moment.
    AllocatorGarbageCollector fresh(RecordingAllocator(), 1);
    // Set only now, since building the second collector cleared the count and the journal.
    heapBytes = 50 << 20;
    EXPECT_EQ(fresh.HeapBytesInUse(), 50 << 20);
    heapBytes = 58 << 20;
    EXPECT_EQ(fresh.HeapBytesInUse(), 58 << 20);
}

/// `frames` frames of the memory manager, each a heap query and then a step that finishes.
void ManagerFrames(AllocatorGarbageCollector& gc, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        (void)gc.HeapBytesInUse();
        // False is expected on frames that skip the trim as well: having nothing left to do until
        // the next read counts as finished. This holds only while the free figure fits the slice,
        // as the 0 left by the recording allocator does.
        EXPECT_FALSE(gc.CollectIncremental(AllocatorGarbageCollector::kIncrementalTimeSliceNs))
            << "frame " << frame;
    }
}

TEST(AllocatorGarbageCollectorTest, StepsTrimOncePerReadOfTheFigures) {
    const std::string pad =
        "trim " + std::to_string(AllocatorGarbageCollector::kIncrementalPadBytes);
    // This and the next constant must stay constexpr: the lambdas below use their values without
    // capturing them, and a lambda with a capture would not convert to the plain function pointer
    // in Case.
    constexpr std::uint64_t kSlice = AllocatorGarbageCollector::kIncrementalTimeSliceNs;
    constexpr int kEvery = AllocatorGarbageCollector::kQueriesPerRead;
    struct Case {
        const char* name;
        int queriesPerRead;
        void (*run)(AllocatorGarbageCollector&);
        std::vector<std::string> asked;
    };
    // In the first case 31 frames make reads at frames 0 and 30, each followed by one trim; the 29
    // steps between them ask nothing of the allocator.
    const Case cases[] = {
        {"a step each frame: one trim until the next read",
         kEvery,
         [](AllocatorGarbageCollector& gc) { ManagerFrames(gc, kEvery + 1); },
         {"figures", pad, "figures", pad}},
        {"every query reads: every step may trim",
         1,
         [](AllocatorGarbageCollector& gc) { ManagerFrames(gc, 2); },
         {"figures", pad, "figures", pad}},
        {"a blocking collection has returned the free memory too",
         kEvery,
         [](AllocatorGarbageCollector& gc) {
             (void)gc.HeapBytesInUse();
             gc.Collect(0);
             EXPECT_FALSE(gc.CollectIncremental(kSlice));
         },
         {"figures", "trim 0"}},
        {"a step that does not fit its budget leaves the next one free to try",
         kEvery,
         [](AllocatorGarbageCollector& gc) {
             // One byte over the slice's limit, so both steps decline. The second judges the same
             // stored figure, which is why the journal holds one read.
             freeBytes = AllocatorGarbageCollector::TrimmableBytes(kSlice) + 1;
             (void)gc.HeapBytesInUse();
             EXPECT_TRUE(gc.CollectIncremental(kSlice));
             EXPECT_TRUE(gc.CollectIncremental(kSlice));
         },
         {"figures"}},
    };
    for (const Case& c : cases) {
        AllocatorGarbageCollector gc(RecordingAllocator(), c.queriesPerRead);
        c.run(gc);
        EXPECT_EQ(Journal(), c.asked) << c.name;
    }
}

TEST(AllocatorGarbageCollectorTest, TheCAllocatorsFigureFollowsAllocations) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Skipped because the comparisons below need figures that move with the allocations.
    GTEST_SKIP() << "the sanitizer's allocator serves this process; glibc's figures stay still";
#else
    // Every query reads the figures.
    AllocatorGarbageCollector gc(AllocatorGarbageCollector::CAllocator(), 1);
    const std::int64_t before = gc.HeapBytesInUse();
    // Small blocks come from the heap, a large one is mapped on its own: both count.
    constexpr std::size_t kBlocks = 4096;
    std::vector<std::unique_ptr<char[]> > blocks;
    for (std::size_t i = 0; i < kBlocks; ++i) {
        blocks.push_back(std::make_unique<char[]>(1024));
    }
    auto large = std::make_unique<char[]>(16u << 20);
    const std::int64_t during = gc.HeapBytesInUse();
    // A lower bound of 20 MiB: 4 MiB in small blocks and 16 MiB in the large one. The allocator's
    // own overhead and the vector's growing storage come on top, so equality would fail.
    EXPECT_GE(during - before, static_cast<std::int64_t>(kBlocks * 1024 + (16u << 20)));
    blocks.clear();
    large.reset();
    gc.CollectAll();
    // Asks for a drop of more than the large block alone. The freed small blocks leave about 4 MiB
    // of slack for memory still held, such as the vector's storage, which clear() keeps.
    EXPECT_LT(gc.HeapBytesInUse(), during - static_cast<std::int64_t>(16u << 20));
#endif
}

}  // namespace
