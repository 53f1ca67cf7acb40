#pragma once

#include <cstdint>

namespace platform {

/// A key as the window reports it, whatever library reads the keyboard: a letter or a digit
/// by its lower-case character, the other keys the game knows by name. What a key does is
/// the app's choice, not the window's.
enum class Key : std::int32_t {
    None = 0,
    Backspace = 8,
    Enter = 13,
    Escape = 27,
    F1 = 0x101,
    F11 = 0x10B,
    F12 = 0x10C,
    Up = 0x111,
    Down = 0x112,
};

/// The key of a letter ('a'..'z', either case) or a digit; Key::None for any other character.
constexpr Key CharacterKey(char c) {
    if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
    }
    const bool known = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    return known ? static_cast<Key>(c) : Key::None;
}

}  // namespace platform
