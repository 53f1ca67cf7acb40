#include "platform/desktop/AllocatorGarbageCollector.h"

#include <malloc.h>

#include <limits>

namespace platform::desktop {
namespace {

std::int64_t MallocBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    const std::size_t bytes = info.uordblks + info.hblkhd;
    constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(bytes < kMax ? bytes : kMax);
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
    return Allocator{&MallocBytesInUse, &MallocTrim, &MallocSetTrimThreshold};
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

bool AllocatorGarbageCollector::CollectIncremental(std::uint64_t /*budgetNs*/) {
    allocator_.trim(kIncrementalPadBytes);
    return false;
}

}  // namespace platform::desktop
