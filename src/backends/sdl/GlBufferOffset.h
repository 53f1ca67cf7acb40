#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::sdl {

/// An attribute's byte offset into the bound buffer, in the pointer form GL's API takes it.
inline const void* GlBufferOffset(std::size_t bytes) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): GL's API; the pointer is never dereferenced.
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

}  // namespace platform::sdl
