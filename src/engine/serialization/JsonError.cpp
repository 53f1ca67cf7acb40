/*
 * Carries the file name and member path of a JSON failure next to its message, and makes outside
 * text fit to quote in one.
 */
#include "engine/serialization/JsonError.h"

#include <cstdio>
#include <utility>

namespace engine::serial {

JsonError::JsonError(const std::string& message, std::string fileName, std::string memberPath)
    : std::runtime_error(message),
      fileName_(std::move(fileName)),
      memberPath_(std::move(memberPath)) {}

std::string Excerpt(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t end = text.size();
    if (end > limit) {
        end = limit;
        // Back up to the first byte of a UTF-8 sequence, so the cut leaves no half character.
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;
        }
    }
    for (std::size_t i = 0; i < end; ++i) {
        // Unsigned, because a negative char would compare below 0x20 and bytes of multi-byte
        // characters would be escaped.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (end < text.size()) {
        out += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

}  // namespace engine::serial
