#include "prompts/GarbageMemoryManager.h"

#include <limits>

#include "engine/Describe.h"
#include "engine/Engine.h"
#include "platform/GarbageCollector.h"

namespace prompts {

void GarbageMemoryManager::Describe(engine::TypeRegistry::Builder<GarbageMemoryManager>& /*t*/) {}

void GarbageMemoryManager::Start() {
    engine().services().Require<platform::GarbageCollector>().SetMode(
        platform::GarbageCollectorMode::Disabled);
}

void GarbageMemoryManager::Update() {
    platform::GarbageCollector& collector =
        engine().services().Require<platform::GarbageCollector>();
    const std::int64_t m = collector.HeapBytesInUse();
    if (m < lastFrameMemory) {
        // The heap has shrunk, so a collection has run: the next step waits for new growth.
        // NOTE: the sum saturates, so a heap figure near the top of the range cannot overflow.
        constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
        nextCollectAt = m > kMax - kCollectAfterAllocating ? kMax : m + kCollectAfterAllocating;
    }
    if (m > kHighWater) {
        collector.Collect(0);
    } else if (m >= nextCollectAt) {
        // The whole slice: the configured figure is already in nanoseconds.
        (void)collector.CollectIncremental(collector.IncrementalTimeSliceNs());
    }
    lastFrameMemory = m;
}

}  // namespace prompts
