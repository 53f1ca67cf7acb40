#pragma once

#include <cstdint>

#include "platform/GarbageCollector.h"
#include "support/CallRecorder.h"

namespace fakes {

/// A collector whose heap size the test sets frame by frame. Every call is recorded in `calls`
/// ("HeapBytesInUse()", "Collect(0)", "CollectAll()", "CollectIncremental(3)"; LinesOf picks
/// one kind): collections free nothing unless the test lowers the heap itself.
class FakeGarbageCollector final : public platform::GarbageCollector {
  public:
    /// Mutable: the const queries are recorded too.
    mutable CallRecorder calls;

    void SetHeapBytes(std::int64_t bytes) { heapBytes_ = bytes; }
    void SetIncrementalTimeSliceNs(std::uint64_t ns) { timeSliceNs_ = ns; }
    /// What CollectIncremental answers (more work left); false at first.
    void SetIncrementalHasMoreWork(bool more) { moreWork_ = more; }

    void SetMode(platform::GarbageCollectorMode mode) override {
        calls.Record("SetMode", mode);
        mode_ = mode;
    }
    platform::GarbageCollectorMode Mode() const override {
        calls.Record("Mode");
        return mode_;
    }
    std::int64_t HeapBytesInUse() const override {
        calls.Record("HeapBytesInUse");
        return heapBytes_;
    }
    void Collect(int generation) override { calls.Record("Collect", generation); }
    void CollectAll() override { calls.Record("CollectAll"); }
    bool CollectIncremental(std::uint64_t budgetNs) override {
        calls.Record("CollectIncremental", budgetNs);
        return moreWork_;
    }
    std::uint64_t IncrementalTimeSliceNs() const override {
        calls.Record("IncrementalTimeSliceNs");
        return timeSliceNs_;
    }

  private:
    platform::GarbageCollectorMode mode_ = platform::GarbageCollectorMode::Enabled;
    std::int64_t heapBytes_ = 0;
    // 3 ms, a usual incremental slice.
    std::uint64_t timeSliceNs_ = 3'000'000;
    bool moreWork_ = false;
};

}  // namespace fakes
