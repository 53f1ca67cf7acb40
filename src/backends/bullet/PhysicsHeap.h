#pragma once

#include <cstddef>

namespace platform::bullet {

/// The physics library's memory. Its allocation hooks draw every block it asks for from pools
/// of a few block sizes (64 bytes to 4 KiB), each cut a block at a time from a 64 KiB chunk taken
/// when it is first needed (its pages are first written when a block on them is taken) and
/// given another when it runs out; a freed block goes back to its pool. So once the
/// pools have grown to what a level needs, the library's steps and pair changes (a compound
/// pair's first touch, a manifold list) take nothing from the C heap. A block above the largest
/// size comes from the C heap itself.
///
/// Installed once a process, before the library allocates anything (BulletPhysicsWorld's
/// constructor does it): a block the library took before would be freed here. Thread-safe.
class PhysicsHeap {
  public:
    static void Install();
    /// Blocks taken from the C heap for the library since the process began: the pools' chunks
    /// and the blocks above the largest size.
    static std::size_t HeapBlocks();
};

}  // namespace platform::bullet
