#include "backends/desktop/AllocatorGarbageCollector.h"

#include <malloc.h>

#include <limits>

namespace platform::desktop {
namespace {

/// The value of a size_t figure as a signed count, saturating at the largest.
std::int64_t Count(std::size_t bytes) {
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(bytes < kMax ? bytes : kMax);
}

AllocatorGarbageCollector::HeapFigures MallocFigures() {
    const struct mallinfo2 info = mallinfo2();
    const std::int64_t heap = Count(info.uordblks);
    const std::int64_t mapped = Count(info.hblkhd);
    // The sum saturates too: the figure never wraps round to a small one.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    return {heap > kMax - mapped ? kMax : heap + mapped, Count(info.fordblks)};
}

void MallocTrim(std::size_t pad) {
    // The result only says whether any memory was released; nothing depends on it.
    (void)malloc_trim(pad);
}

void MallocSetTrimThreshold(int bytes) {
    (void)mallopt(M_TRIM_THRESHOLD, bytes);
}

}  // namespace

AllocatorGarbageCollector::Allocator AllocatorGarbageCollector::CAllocator() {
    return Allocator{&MallocFigures, &MallocTrim, &MallocSetTrimThreshold};
}

void AllocatorGarbageCollector::SetMode(GarbageCollectorMode mode) {
    allocator_.setTrimThreshold(mode == GarbageCollectorMode::Enabled ? kAutomaticTrimThresholdBytes
                                                                      : -1);
    mode_ = mode;
}

void AllocatorGarbageCollector::Collect(int /*generation*/) {
    allocator_.trim(0);
    trimmedSinceRead_ = true;
}

void AllocatorGarbageCollector::CollectAll() {
    allocator_.trim(0);
    trimmedSinceRead_ = true;
}

std::int64_t AllocatorGarbageCollector::TrimmableBytes(std::uint64_t budgetNs) {
    // Whole microseconds times the bytes per microsecond keeps the product small enough to
    // test for overflow before it is formed.
    constexpr std::uint64_t kBytesPerUs = kTrimBytesPerMs / 1000;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t us = budgetNs / 1000;
    if (us > kMax / kBytesPerUs) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(us * kBytesPerUs);
}

void AllocatorGarbageCollector::Read() const {
    figures_ = allocator_.figures();
    read_ = true;
    queriesSinceRead_ = 0;
    trimmedSinceRead_ = false;
}

std::int64_t AllocatorGarbageCollector::HeapBytesInUse() const {
    if (!read_ || queriesSinceRead_ >= queriesPerRead_) {
        Read();
    }
    ++queriesSinceRead_;
    return figures_.inUse;
}

bool AllocatorGarbageCollector::CollectIncremental(std::uint64_t budgetNs) {
    if (!read_) {
        Read();
    }
    if (trimmedSinceRead_) {
        // What the latest read counted free has been returned already.
        return false;
    }
    if (figures_.free > TrimmableBytes(budgetNs)) {
        // The trim would overrun the budget: it is left to a blocking collection.
        return true;
    }
    allocator_.trim(kIncrementalPadBytes);
    trimmedSinceRead_ = true;
    return false;
}

}  // namespace platform::desktop
