#pragma once

#include <cstdint>

// The managed heap's garbage collector as the engine exposes it: its mode, the heap size,
// blocking and incremental collections.
//
// Threads: called on the main thread; it has no callbacks.
//
// What it does not do: it decides nothing by itself while disabled (no collection runs unless
// asked), and the mode is global: it outlasts whoever set it.

namespace platform {

enum class GarbageCollectorMode { Disabled = 0, Enabled = 1 };

const char* ToString(GarbageCollectorMode mode);

class GarbageCollector {
  public:
    virtual ~GarbageCollector() = default;

    /// Enabled: the collector runs by itself. Disabled: it runs only when asked.
    virtual void SetMode(GarbageCollectorMode mode) = 0;
    virtual GarbageCollectorMode Mode() const = 0;

    /// Bytes of managed heap in use now.
    virtual std::int64_t HeapBytesInUse() const = 0;

    /// A blocking collection of `generation` (0 is the youngest) and the younger ones; a
    /// generation past the oldest collects all. Returns when it is done.
    virtual void Collect(int generation) = 0;
    /// A blocking collection of all generations.
    virtual void CollectAll() = 0;

    /// One incremental step of at most about `budgetNs` nanoseconds. Returns true when the
    /// collection cycle has more work left, false when it has finished.
    virtual bool CollectIncremental(std::uint64_t budgetNs) = 0;

    /// The configured time slice of incremental collection, nanoseconds.
    virtual std::uint64_t IncrementalTimeSliceNs() const = 0;
};

}  // namespace platform
