#include "platform/desktop/AllocatorGarbageCollector.h"

#include <malloc.h>

#include <limits>

namespace platform::desktop {
namespace {

std::int64_t MallocBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
    // Each part and the sum saturate: the figure never wraps round to a small one.
    const std::size_t heap = info.uordblks < kMax ? info.uordblks : kMax;
    const std::size_t mapped = info.hblkhd < kMax ? info.hblkhd : kMax;
    const std::size_t bytes = heap > kMax - mapped ? kMax : heap + mapped;
    return static_cast<std::int64_t>(bytes);
}

std::int64_t MallocFreeBytes() {
    const struct mallinfo2 info = mallinfo2();
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(info.fordblks < kMax ? info.fordblks : kMax);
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
    return Allocator{&MallocBytesInUse, &MallocFreeBytes, &MallocTrim, &MallocSetTrimThreshold};
}

void AllocatorGarbageCollector::SetMode(GarbageCollectorMode mode) {
    allocator_.setTrimThreshold(mode == GarbageCollectorMode::Enabled ? kAutomaticTrimThresholdBytes
                                                                      : -1);
    mode_ = mode;
}

void AllocatorGarbageCollector::Collect(int /*generation*/) {
    allocator_.trim(0);
}

void AllocatorGarbageCollector::CollectAll() {
    allocator_.trim(0);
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

bool AllocatorGarbageCollector::CollectIncremental(std::uint64_t budgetNs) {
    if (allocator_.freeBytes() > TrimmableBytes(budgetNs)) {
        // The trim would overrun the budget: it is left to a blocking collection.
        return true;
    }
    allocator_.trim(kIncrementalPadBytes);
    return false;
}

}  // namespace platform::desktop
