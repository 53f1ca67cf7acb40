#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace app {

/// The FNV-1a hash the state hashes are made of: start from kFnvOffset and mix in each value's
/// bytes in order.
inline constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325ULL;

inline std::uint64_t Mix(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001B3ULL;
    }
    return hash;
}

template <class T>
std::uint64_t MixValue(std::uint64_t hash, const T& value) {
    return Mix(hash, &value, sizeof(value));
}

inline std::uint64_t MixText(std::uint64_t hash, const std::string& text) {
    hash = MixValue(hash, text.size());
    return Mix(hash, text.data(), text.size());
}

}  // namespace app
