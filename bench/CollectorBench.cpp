// What a collection costs on the desktop, where the collector is the C allocator's trim: a
// blocking collection (trim everything) and an incremental step (trim, keeping a pad at the
// top) over a heap of the given megabytes in small blocks, with half of them freed before the
// trim: every other block (1, a fragmented heap) or the later half (0, as when a level's
// objects go at once). The collector's time slice for a step is 3 ms; a step handed it trims
// only when the free memory fits (about 18 MiB), so above that it measures the skipped step.
// The heap query of each frame (mallinfo2, which walks the free lists) is timed on its own.
//
//   webgrab_bench --benchmark_filter=Collect

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "backends/desktop/AllocatorGarbageCollector.h"

namespace {

/// Fills about `megabytes` of heap in blocks of 64 to 4096 bytes and frees half of them: every
/// other one when `fragmented`, else the later half.
std::vector<void*> HalfFreedHeap(std::int64_t megabytes, bool fragmented) {
    std::vector<void*> blocks;
    std::size_t total = 0;
    std::size_t size = 64;
    while (total < static_cast<std::size_t>(megabytes) << 20) {
        void* p = std::malloc(size);
        // Touch the block, so that its pages are really in use.
        static_cast<char*>(p)[0] = 1;
        blocks.push_back(p);
        total += size;
        size = size >= 4096 ? 64 : size * 2;
    }
    const std::size_t half = blocks.size() / 2;
    for (std::size_t i = fragmented ? 0 : half; i < blocks.size(); i += fragmented ? 2 : 1) {
        std::free(blocks[i]);
        blocks[i] = nullptr;
    }
    return blocks;
}

void FreeAll(std::vector<void*>& blocks) {
    for (void* p : blocks) {
        std::free(p);
    }
    blocks.clear();
}

enum class Measured { CollectAll, Step, HeapQuery };

// The heap is rebuilt outside the timing before each trim; a fixed count of trims keeps the
// run short when a trim takes microseconds. As in a frame of the memory manager, the heap is
// queried before the step (outside the timing; HeapQuery times that query alone).
template <Measured kMeasured>
void BM_Collect(benchmark::State& state) {
    // Every query reads the allocator's figures: the walk is what HeapQuery times.
    using Collector = platform::desktop::AllocatorGarbageCollector;
    Collector collector(Collector::CAllocator(), 1);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<void*> blocks = HalfFreedHeap(state.range(0), state.range(1) != 0);
        if (kMeasured != Measured::HeapQuery) {
            benchmark::DoNotOptimize(collector.HeapBytesInUse());
        }
        state.ResumeTiming();
        if (kMeasured == Measured::HeapQuery) {
            benchmark::DoNotOptimize(collector.HeapBytesInUse());
        } else if (kMeasured == Measured::Step) {
            benchmark::DoNotOptimize(
                collector.CollectIncremental(collector.IncrementalTimeSliceNs()));
        } else {
            collector.CollectAll();
        }
        state.PauseTiming();
        FreeAll(blocks);
        collector.CollectAll();
        state.ResumeTiming();
    }
}

void BM_CollectAll(benchmark::State& state) {
    BM_Collect<Measured::CollectAll>(state);
}
void BM_CollectIncremental(benchmark::State& state) {
    BM_Collect<Measured::Step>(state);
}
void BM_CollectorHeapQuery(benchmark::State& state) {
    BM_Collect<Measured::HeapQuery>(state);
}

}  // namespace

BENCHMARK(BM_CollectAll)
    ->ArgsProduct({{16, 64, 128}, {0, 1}})
    ->ArgNames({"MiB", "fragmented"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
BENCHMARK(BM_CollectIncremental)
    ->ArgsProduct({{16, 64, 128}, {0, 1}})
    ->ArgNames({"MiB", "fragmented"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
BENCHMARK(BM_CollectorHeapQuery)
    ->ArgsProduct({{16, 64, 128}, {0, 1}})
    ->ArgNames({"MiB", "fragmented"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
