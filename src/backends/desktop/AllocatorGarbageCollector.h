#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/GarbageCollector.h"

namespace platform::desktop {

/// The collector of the desktop build, over the C allocator (glibc's malloc). The game's heap
/// here is the allocator's heap, and what a collection gives back is the free memory the
/// allocator still holds: a collection is the allocator's trim, which returns free pages to the
/// operating system.
///
/// - HeapBytesInUse: bytes in allocated blocks, heap and mapped ones (mallinfo2 uordblks +
///   hblkhd), as of the latest read of the allocator's figures. The figures are read at the
///   first query and again at every `queriesPerRead`-th one (kQueriesPerRead by default); the
///   queries between answer the figure of the latest read, so that the walk below is not paid
///   every frame. The memory manager queries once a frame: its figure is at most
///   kQueriesPerRead - 1 frames old, about half a second at 60 frames a second. Heap growth and
///   shrinkage show at the next read.
/// - Collect (any generation; the allocator has one) and CollectAll: malloc_trim(0), which
///   returns every free page, the top of the heap included; it blocks until done.
/// - CollectIncremental: malloc_trim(kIncrementalPadBytes), the same trim keeping
///   kIncrementalPadBytes at the top of the heap, so the allocations that follow do not have to
///   grow it again at once. The allocator cannot stop a trim part way, so the step keeps to its
///   budget by choosing whether to run: a trim's time grows with the free memory it walks and
///   returns (mallinfo2 fordblks), and the step trims only when that memory is at most
///   TrimmableBytes(budget) (kTrimBytesPerMs per millisecond, the slowest rate measured below).
///   Then it reports that no work is left; otherwise it does nothing and reports work left,
///   which the next blocking collection does. A 3 ms budget trims up to about 18 MiB free.
///   The step decides on the free figure of the latest read (the memory manager queries the
///   heap just before each step) and reads the figures itself only before any. A trim returns
///   the free memory that read counted, so once a step or a blocking collection has trimmed,
///   further steps do nothing and report no work left until the next read: the allocator is
///   trimmed at most once per read by the steps.
///
/// NOTE: mallinfo2 walks the allocator's free lists, so the heap figure costs time that grows
/// with the count of free blocks: a few microseconds on a compact heap, milliseconds on a
/// fragmented one (measured here, half of the blocks freed every other one: about 1 ms at
/// 16 MiB, 9-13 ms at 64 MiB).
/// - IncrementalTimeSliceNs: kIncrementalTimeSliceNs, 3 ms, the slice a step is meant to fit
///   in at 60 frames per second.
///
/// NOTE: a trim walks the allocator's free lists and returns whole free pages, so its time
/// grows with the heap. Measured with bench/CollectorBench.cpp (glibc 2.36, half of the heap
/// freed): 0.3-0.7 ms at 16 MiB, 2.6-4.1 ms at 64 MiB, 6.7-10 ms at 128 MiB, the step and the
/// blocking collection alike. A step fits the slice up to a heap of about 64 MiB and overruns
/// it above.
/// - Mode Enabled is the allocator's automatic trimming: free() gives the top of the heap back
///   once more than 128 KiB is free there (M_TRIM_THRESHOLD at its default). Disabled turns
///   that off (M_TRIM_THRESHOLD -1): free memory stays with the process until a collection asks.
///   The mode starts Enabled and the allocator's settings are left alone until SetMode.
///
/// NOTE: setting M_TRIM_THRESHOLD, in either mode, also stops glibc from raising its mmap
/// threshold on its own; large blocks (128 KiB and more) are then always mapped separately.
///
/// Under AddressSanitizer the sanitizer's allocator serves the process and these calls see
/// glibc's unused heap: the figures are near zero and a trim frees nothing.
///
/// Main thread only, as the interface; the allocator settings are process-wide.
class AllocatorGarbageCollector final : public GarbageCollector {
  public:
    /// The allocator functions the collector uses; the C allocator's by default, a recording
    /// stand-in in tests.
    /// The allocator's figures of one moment.
    struct HeapFigures {
        /// Bytes in allocated blocks.
        std::int64_t inUse = 0;
        /// Free bytes the allocator holds, the memory a trim walks and returns.
        std::int64_t free = 0;
    };
    struct Allocator {
        /// Both figures from one walk of the allocator's lists.
        HeapFigures (*figures)();
        /// Returns free memory to the system, keeping `pad` bytes at the top of the heap.
        void (*trim)(std::size_t pad);
        /// The trim threshold in bytes; -1 turns automatic trimming off.
        void (*setTrimThreshold)(int bytes);
    };
    static Allocator CAllocator();

    static constexpr std::size_t kIncrementalPadBytes = 8u << 20;
    static constexpr std::uint64_t kIncrementalTimeSliceNs = 3'000'000;
    /// Free bytes a trim walks and returns per millisecond, at the slowest measured.
    static constexpr std::int64_t kTrimBytesPerMs = 6 << 20;
    /// The most free memory a step may trim within `budgetNs`: kTrimBytesPerMs per millisecond,
    /// rounded down, saturating at the largest count.
    static std::int64_t TrimmableBytes(std::uint64_t budgetNs);
    /// glibc's default trim threshold.
    static constexpr int kAutomaticTrimThresholdBytes = 128 * 1024;

    /// Heap queries per read of the allocator's figures (see HeapBytesInUse).
    static constexpr int kQueriesPerRead = 30;

    AllocatorGarbageCollector() : AllocatorGarbageCollector(CAllocator()) {}
    /// `queriesPerRead` below 1 counts as 1: every query reads the figures.
    explicit AllocatorGarbageCollector(const Allocator& allocator,
                                       int queriesPerRead = kQueriesPerRead)
        : allocator_(allocator), queriesPerRead_(queriesPerRead > 1 ? queriesPerRead : 1) {}

    void SetMode(GarbageCollectorMode mode) override;
    GarbageCollectorMode Mode() const override { return mode_; }
    std::int64_t HeapBytesInUse() const override;
    void Collect(int generation) override;
    void CollectAll() override;
    bool CollectIncremental(std::uint64_t budgetNs) override;
    std::uint64_t IncrementalTimeSliceNs() const override { return kIncrementalTimeSliceNs; }

  private:
    /// Reads the allocator's figures into figures_.
    void Read() const;

    Allocator allocator_;
    int queriesPerRead_;
    /// The figures of the latest read, which the queries and the steps use until the next.
    mutable HeapFigures figures_;
    mutable bool read_ = false;
    /// Queries answered since the latest read, that one included.
    mutable int queriesSinceRead_ = 0;
    /// A trim has run since the latest read (a read lets the steps trim again).
    mutable bool trimmedSinceRead_ = false;
    GarbageCollectorMode mode_ = GarbageCollectorMode::Enabled;
};

}  // namespace platform::desktop
