/*
 * Converts between bytes and base 64 text by way of a 24-bit group, which holds three bytes or
 * four 6-bit values. Encoding indexes kAlphabet, and decoding indexes kValues, the inverse table
 * built from that same string at compile time, so the two directions agree.
 */
#include "app/Base64.h"

#include <array>
#include <cstdint>

namespace app {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// The value of each character of the alphabet, -1 for the others.
constexpr std::array<int, 256> MakeValues() {
    std::array<int, 256> values{};
    for (int& v : values) {
        v = -1;
    }
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        // Plain char may be signed; without the cast a character above 127 could give a negative
        // index. The lookup in DecodeBase64 casts for the same reason.
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    }
    return values;
}

constexpr std::array<int, 256> kValues = MakeValues();

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes take (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]))
                              << 16;
        if (left > 1) {
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        // Missing bytes leave zero bits in the group and show as padding: "Ma" becomes "TWE=".
        text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    // An empty text passes and decodes to an empty string, not to none.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding only at the end: "xx==" or "xxx=".
        const int pad = (last && text[i + 3] == '=') ? (text[i + 2] == '=' ? 2 : 1) : 0;
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            // Only the counted padding reads as 0; a '=' anywhere else has the value -1 and fails
            // the whole text, as in "A=B=".
            const int value = j >= 4 - static_cast<std::size_t>(pad)
                                  ? 0
                                  : kValues[static_cast<unsigned char>(text[i + j])];
            if (value < 0) {
                return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes += static_cast<char>((group >> 16) & 0xFF);
        // Each padding character stands for one byte less: "TWE=" gives two bytes, "TQ==" one.
        if (pad < 2) {
            bytes += static_cast<char>((group >> 8) & 0xFF);
        }
        if (pad < 1) {
            bytes += static_cast<char>(group & 0xFF);
        }
    }
    return bytes;
}

}  // namespace app
