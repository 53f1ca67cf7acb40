/*
 * Builds RIFF WAVE files in memory, byte by byte, and checks what platform::ReadWave makes of
 * them. Small writers put down little-endian numbers, Chunk and Riff wrap them in their headers,
 * and the tests join the pieces into good, truncated and malformed files. A good file must give
 * back its rate, channels and samples, a bad one no sound and an error text that names the reason.
 */
#include "backends/assets/WaveFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Writes the lowest byte first: 48000 is 0xBB80 and becomes 80 BB 00 00.
void Put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
    }
}
void Put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFFu));
    b.push_back(static_cast<char>(v >> 8));
}

// The size field counts the body without its padding: "abc" is stored with size 3 but takes four
// bytes after the header. The name has to be four characters long.
std::string Chunk(const std::string& name, const std::string& body) {
    std::string b = name;
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b += body;
    if (body.size() % 2 == 1) {
        b.push_back('\0');
    }
    return b;
}

// Makes the 16-byte format body. Byte rate and frame size follow from the other values: two
// channels of 16 bits at 48000 Hz give 192000 and 4.
std::string Format(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                   std::uint16_t bits) {
    std::string b;
    Put16(b, format);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * channels * bits / 8);
    Put16(b, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(b, bits);
    return b;
}

std::string Samples(const std::vector<std::int16_t>& samples) {
    std::string b;
    for (const std::int16_t s : samples) {
        // The cast keeps the bit pattern, so -2 becomes 0xFFFE and is written as FE FF.
        Put16(b, static_cast<std::uint16_t>(s));
    }
    return b;
}

std::string Riff(const std::string& chunks) {
    std::string b = "RIFF";
    // The size covers the four letters "WAVE" and the chunks, but not the eight bytes up to and
    // including itself.
    Put32(b, static_cast<std::uint32_t>(4 + chunks.size()));
    return b + "WAVE" + chunks;
}

TEST(WaveFileTest, ReadsSixteenBitPcmPastOtherChunks) {
    // An odd-sized chunk before the format is padded to an even length.
    const std::string file = Riff(Chunk("LIST", "abc") + Chunk("fmt ", Format(1, 2, 48000, 16)) +
                                  Chunk("data", Samples({1, -2, 32767, -32768})));
    std::string error;
    const auto sound = platform::ReadWave(file, error);
    ASSERT_TRUE(sound) << error;
    EXPECT_EQ(sound->sampleRate, 48000);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->samples, (std::vector<std::int16_t>{1, -2, 32767, -32768}));
}

TEST(WaveFileTest, ADataChunkCutShortKeepsItsWholeSamples) {
    std::string file =
        Riff(Chunk("fmt ", Format(1, 1, 8000, 16)) + Chunk("data", Samples({7, 8, 9})));
    // The size fields stay as they were: the data chunk still claims six bytes while three are
    // left.
    file.resize(file.size() - 3);  // half of the second sample and all of the third are gone
    std::string error;
    const auto sound = platform::ReadWave(file, error);
    ASSERT_TRUE(sound) << error;
    EXPECT_EQ(sound->samples, (std::vector<std::int16_t>{7}));

    // An empty data chunk is a silent clip of no samples.
    const auto silent =
        platform::ReadWave(Riff(Chunk("fmt ", Format(1, 1, 8000, 16)) + Chunk("data", "")), error);
    ASSERT_TRUE(silent) << error;
    EXPECT_TRUE(silent->samples.empty());
}

TEST(WaveFileTest, RejectsWhatIsNotSixteenBitPcm) {
    const std::string fmt16 = Chunk("fmt ", Format(1, 1, 8000, 16));
    const std::string data = Chunk("data", Samples({1, 2}));
    // The case with zero bytes in its literal passes a length of 12, as the string would otherwise
    // end at the first zero. The last case keeps only the name "LIST" and gives it a size of
    // 0x7FFFFFFF.
    const struct {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "not a RIFF WAVE file"},
        {"another RIFF kind", std::string("RIFF\x04\0\0\0AVI ", 12), "not a RIFF WAVE file"},
        {"8-bit samples", Riff(Chunk("fmt ", Format(1, 1, 8000, 8)) + data), "16-bit PCM"},
        {"float samples", Riff(Chunk("fmt ", Format(3, 1, 8000, 16)) + data), "16-bit PCM"},
        {"no channels", Riff(Chunk("fmt ", Format(1, 0, 8000, 16)) + data), "16-bit PCM"},
        {"short format", Riff(Chunk("fmt ", "abcd") + data), "shorter than 16"},
        {"data first", Riff(data + fmt16), "before its \"fmt \""},
        {"no data", Riff(fmt16), "no \"data\""},
        {"a chunk larger than the file",
         Riff(Chunk("LIST", "ab").substr(0, 4) + "\xff\xff\xff\x7f"), "no \"fmt \""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::ReadWave(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
