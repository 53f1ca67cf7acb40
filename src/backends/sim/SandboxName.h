#pragma once

#include <cstddef>
#include <string_view>

namespace platform::sim {

/// The longest name of a shipped sandbox file (a device profile, a remote-configuration variant).
inline constexpr std::size_t kMaxSandboxNameLength = 64;

/// Whether `name` may name a sandbox file: 1 to kMaxSandboxNameLength letters (A-Z, a-z),
/// digits, '_' and '-'. Such a name joined to a folder stays in that folder: it holds no
/// separator, no "..", no NUL and nothing a shell or a file system reads specially.
/// NOTE: names come from the command line; check them with this before building a path.
inline bool IsSandboxName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSandboxNameLength) {
        return false;
    }
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-') {
            return false;
        }
    }
    return true;
}

}  // namespace platform::sim
