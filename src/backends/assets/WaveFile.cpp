/*
 * Turns the bytes of a WAVE file into interleaved 16-bit samples by walking its chunks in file
 * order. The "fmt " chunk must come first: it is checked and creates the result, which the first
 * "data" chunk then fills and returns. Other chunks are skipped by their size, and anything after
 * the data is not looked at.
 */
#include "backends/assets/WaveFile.h"

#include <cstring>

namespace platform {
namespace {

// Little-endian, so the bytes 10 27 00 00 (hex) give 10000. The casts to unsigned char keep a byte
// of 0x80 or more from being sign-extended over the others. The caller makes sure that four bytes
// exist at `at`.
std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t U16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

}  // namespace

std::optional<WaveSound> ReadWave(std::string_view bytes, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    std::optional<WaveSound> sound;
    bool formatSeen = false;
    std::size_t at = 12;
    // Chunks: a four-letter name, a 32-bit size, the body padded to an even length.
    while (at <= bytes.size() && bytes.size() - at >= 8) {
        const std::string_view name = bytes.substr(at, 4);
        const std::size_t size = U32(bytes, at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (name == "fmt ") {
            if (size < 16 || available < 16) {
                error = "its \"fmt \" chunk is shorter than 16 bytes";
                return std::nullopt;
            }
            std::uint16_t format = U16(bytes, body);
            const std::uint16_t channels = U16(bytes, body + 2);
            const std::uint32_t rate = U32(bytes, body + 4);
            const std::uint16_t bits = U16(bytes, body + 14);
            // The extensible header names its real format in the first two bytes of its
            // sub-format identifier.
            if (format == kFormatExtensible && size >= 40 && available >= 40) {
                // The identifier starts 24 bytes into the chunk body; the 40-byte test makes sure
                // that it is all there.
                format = U16(bytes, body + 24);
            }
            // The upper limit on the rate also keeps the conversion to int below in range.
            if (format != kFormatPcm || bits != 16 || channels == 0 || rate == 0 ||
                rate > 1'000'000) {
                error = "its samples are not 16-bit PCM; convert it to signed 16-bit samples";
                return std::nullopt;
            }
            sound.emplace();
            sound->sampleRate = static_cast<int>(rate);
            sound->channels = channels;
            formatSeen = true;
        } else if (name == "data") {
            if (!formatSeen) {
                error = "its \"data\" chunk comes before its \"fmt \" chunk";
                return std::nullopt;
            }
            // A size larger than what the file holds is cut to what is there.
            const std::size_t length = size < available ? size : available;
            // The division drops an odd last byte: 7 bytes give 3 samples.
            sound->samples.resize(length / sizeof(std::int16_t));
            // The samples are little-endian, as is every machine this runs on. An empty chunk
            // copies nothing (and its vector has no storage to copy to).
            if (!sound->samples.empty()) {
                std::memcpy(sound->samples.data(), bytes.data() + body,
                            sound->samples.size() * sizeof(std::int16_t));
            }
            return sound;
        }
        if (size > available) {
            break;
        }
        // An odd size skips one padding byte: a body at 20 of size 17 puts the next chunk at 38.
        // When that padding is absent at the end of the file, `at` lands one past the end, which
        // is why the loop compares it with the size before subtracting.
        at = body + size + (size & 1u);
    }
    error = formatSeen ? "it holds no \"data\" chunk" : "it holds no \"fmt \" chunk";
    return std::nullopt;
}

}  // namespace platform
