#pragma once

#include <cstddef>
#include <string>

// Enumerators named in the simulators' settings files: each enumeration gives a table of its
// values and a ToString that names one.

namespace platform::sim {

/// The value of `values` whose name is exactly `text`, into `out`; false (and `out` unchanged)
/// when none is.
template <class E, std::size_t N>
bool ParseName(const std::string& text, const E (&values)[N], E& out) {
    for (const E value : values) {
        if (text == ToString(value)) {
            out = value;
            return true;
        }
    }
    return false;
}

/// "A, B, C": the names of `values`, for messages that list what a setting takes.
template <class E, std::size_t N>
std::string Names(const E (&values)[N]) {
    std::string names;
    for (std::size_t i = 0; i < N; ++i) {
        names += (i ? ", " : "") + std::string(ToString(values[i]));
    }
    return names;
}

}  // namespace platform::sim
