#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/TypeRegistry.h"

namespace prompts {

/// Takes garbage collection into the game's hands (platform::GarbageCollector): before its
/// first frame it switches the collector's automatic mode off, and every frame it asks for one
/// incremental step each time the heap has grown by kCollectAfterAllocating since it last
/// shrank (on every frame until the first shrink), or for a blocking collection of generation
/// 0 whenever the heap is above kHighWater. The mode is global and stays off after this
/// component is gone, until adpolicy::AdConstants::EnableGC. Each check is on the collector's
/// heap figure (HeapBytesInUse), which may lag the heap: the desktop collector reads the
/// allocator once in thirty queries, so there the figure is up to 29 frames old.
///
/// The budget of an incremental step is the collector's configured time slice, whole, in
/// nanoseconds (3 ms on the desktop collector): the step is meant to fit one slice of a
/// frame. The per-frame step allocates nothing. Main thread only.
class GarbageMemoryManager : public engine::Component {
  public:
    /// Bytes of growth after the last shrink from which an incremental step is asked for.
    static constexpr std::int64_t kCollectAfterAllocating = 8388608;
    /// Bytes of heap above which a blocking collection is asked for.
    static constexpr std::int64_t kHighWater = 134217728;

    static void Describe(engine::TypeRegistry::Builder<GarbageMemoryManager>& t);

  protected:
    /// Switches automatic collection off.
    void Start() override;
    /// The per-frame memory check.
    void Update() override;

  private:
    /// Heap bytes in use at the previous frame.
    std::int64_t lastFrameMemory = 0;
    /// Heap bytes from which incremental steps are asked for.
    std::int64_t nextCollectAt = 0;
};

}  // namespace prompts
