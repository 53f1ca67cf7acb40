#include "engine/OutsideText.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

unsigned char Byte(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]);
}

bool InRange(std::string_view text, std::size_t i, unsigned char low, unsigned char high) {
    return i < text.size() && Byte(text, i) >= low && Byte(text, i) <= high;
}

/// The length of the well-formed UTF-8 sequence that starts at `i`; 0 when the byte there
/// starts none (a stray continuation byte, an overlong form, a surrogate, a code point past
/// U+10FFFF or a sequence cut short).
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const unsigned char lead = Byte(text, i);
    if (lead < 0x80) {
        return 1;
    }
    // The ranges of the second byte that keep the sequence well-formed; the rest are
    // 0x80..0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (!InRange(text, i + 1, low, high)) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (!InRange(text, i + k, 0x80, 0xBF)) {
            return 0;
        }
    }
    return length;
}

std::string Escaped(const char* format, unsigned value) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, format, value);
    return escaped;
}

/// What the character at `i`, `length` bytes long (0: a byte that is not UTF-8), is written
/// as in a log line.
std::string LogForm(std::string_view text, std::size_t i, std::size_t length) {
    if (length == 0) {
        return Escaped("\\x%02X", Byte(text, i));
    }
    const unsigned char lead = Byte(text, i);
    if (length == 1 && (lead < 0x20 || lead == 0x7F)) {
        return Escaped("\\u%04X", lead);
    }
    // U+0080..U+009F, which some terminals take as control sequences (U+009B opens one).
    if (length == 2 && lead == 0xC2 && Byte(text, i + 1) <= 0x9F) {
        return Escaped("\\u%04X", Byte(text, i + 1));
    }
    return std::string(text.substr(i, length));
}

std::string Note(std::size_t leftOut) {
    return "\u2026 (" + std::to_string(leftOut) + (leftOut == 1 ? " more byte)" : " more bytes)");
}

}  // namespace

std::string OutsideText::ForLog(std::string_view text, std::size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit));
    std::size_t i = 0;
    while (i < text.size()) {
        // Printable ASCII, nearly all of a log line, is written as it is.
        if (const unsigned char byte = Byte(text, i); byte >= 0x20 && byte < 0x7F) {
            if (out.size() + 1 > limit) {
                return out + Note(text.size() - i);
            }
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        const std::size_t length = SequenceLength(text, i);
        const std::string form = LogForm(text, i, length);
        if (out.size() + form.size() > limit) {
            return out + Note(text.size() - i);
        }
        out += form;
        i += length == 0 ? 1 : length;
    }
    return out;
}

std::string OutsideText::ForRecord(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return std::string(text);
    }
    std::size_t end = limit;
    // Back up to the first byte of a sequence, so that the cut leaves no half character; a
    // sequence has at most three bytes after its first.
    for (int k = 0; k < 3 && end > 0 && (Byte(text, end) & 0xC0) == 0x80; ++k) {
        --end;
    }
    return std::string(text.substr(0, end)) + Note(text.size() - end);
}

}  // namespace engine
