#include "backends/bullet/PhysicsHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace platform::bullet {
namespace {

/// Before every block: its pool, or kHeapBlock. 16 bytes keep the block as aligned as the C
/// heap's own (the library aligns within the block itself).
constexpr std::size_t kHeader = 16;
constexpr std::uint32_t kHeapBlock = UINT32_MAX;
constexpr std::size_t kSizes[] = {64, 128, 256, 512, 1024, 2048, 4096};
constexpr std::size_t kPools = sizeof(kSizes) / sizeof(kSizes[0]);
constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    std::mutex mutex;
    FreeBlock* free[kPools] = {};
    /// The part of each pool's newest chunk that no block has been cut from yet: blocks are cut
    /// one at a time, so a chunk's pages are first written when a block on them is taken.
    unsigned char* unused[kPools] = {};
    unsigned char* unusedEnd[kPools] = {};
    std::atomic<std::size_t> heapBlocks{0};
};

Pools& ThePools() {
    // Never destroyed: the library may free blocks during the process's exit.
    static Pools* pools = new Pools;
    return *pools;
}

void* Mark(void* base, std::uint32_t pool) {
    *static_cast<std::uint32_t*>(base) = pool;
    return static_cast<unsigned char*>(base) + kHeader;
}

// Gives the pool a new chunk to cut blocks from; false when the C heap has none.
bool Grow(Pools& pools, std::size_t pool) {
    const std::size_t stride = kSizes[pool] + kHeader;
    const std::size_t count = kChunkBytes / stride;
    auto* chunk = static_cast<unsigned char*>(std::malloc(stride * count));
    if (chunk == nullptr) {
        return false;
    }
    pools.heapBlocks.fetch_add(1, std::memory_order_relaxed);
    pools.unused[pool] = chunk;
    pools.unusedEnd[pool] = chunk + stride * count;
    return true;
}

// A block of the pool: a freed one first, else the next one cut from the newest chunk.
void* TakeBlock(Pools& pools, std::size_t pool) {
    if (FreeBlock* block = pools.free[pool]) {
        pools.free[pool] = block->next;
        return block;
    }
    if (pools.unused[pool] == pools.unusedEnd[pool] && !Grow(pools, pool)) {
        return nullptr;
    }
    void* block = pools.unused[pool];
    pools.unused[pool] += kSizes[pool] + kHeader;
    return block;
}

void* Allocate(std::size_t size) {
    Pools& pools = ThePools();
    std::size_t pool = 0;
    while (pool < kPools && kSizes[pool] < size) {
        ++pool;
    }
    if (pool == kPools) {
        void* base = std::malloc(size + kHeader);
        if (base == nullptr) {
            return nullptr;
        }
        pools.heapBlocks.fetch_add(1, std::memory_order_relaxed);
        return Mark(base, kHeapBlock);
    }
    const std::lock_guard<std::mutex> lock(pools.mutex);
    void* block = TakeBlock(pools, pool);
    return block == nullptr ? nullptr : Mark(block, static_cast<std::uint32_t>(pool));
}

void Free(void* memory) {
    if (memory == nullptr) {
        return;
    }
    void* base = static_cast<unsigned char*>(memory) - kHeader;
    const std::uint32_t pool = *static_cast<const std::uint32_t*>(base);
    if (pool == kHeapBlock) {
        std::free(base);
        return;
    }
    Pools& pools = ThePools();
    const std::lock_guard<std::mutex> lock(pools.mutex);
    auto* block = static_cast<FreeBlock*>(base);
    block->next = pools.free[pool];
    pools.free[pool] = block;
}

}  // namespace

void PhysicsHeap::Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        ThePools();
        btAlignedAllocSetCustom(&Allocate, &Free);
    });
}

std::size_t PhysicsHeap::HeapBlocks() {
    return ThePools().heapBlocks.load(std::memory_order_relaxed);
}

}  // namespace platform::bullet
