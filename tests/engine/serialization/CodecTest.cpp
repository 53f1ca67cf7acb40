/*
 * Checks that values pass through JSON text without silent change. One group of tests reads
 * hand-written numbers into fields of a sample record and expects either the exact value or an
 * error that names the allowed range. Another writes values, parses the text again and compares
 * the bits, with edge values and a fixed-seed random sample. Numbers that JSON cannot express, and
 * the limits of unsigned types, are covered at the end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/serialization/JsonRecord.h"
#include "engine/serialization/TestRecords.h"

namespace {

using engine::serial::Codec;
using engine::serial::DumpJson;
using engine::serial::FromJson;
using engine::serial::Json;
using engine::serial::JsonError;
using engine::serial::ParseJson;
using engine::serial::ReadContext;
using engine::serial::ToJson;
using engine::serial::WriteContext;
using serial_test::Sample;
using serial_test::Shade;
using testing::HasSubstr;

// Builds an object with one member, such as {"count":8.0}. The value goes in as raw text, so the
// parser sees exactly the spelling under test.
std::string Member(const std::string& name, const std::string& value) {
    return "{\"" + name + "\":" + value + "}";
}

// Numbers a field cannot hold must be rejected before any conversion: converting them would be
// undefined behaviour (the asan preset traps it).
TEST(Codec, NumberThatDoesNotFitTheFieldIsRejected) {
    struct Case {
        const char* member;
        const char* value;
        // Just a part of the message: for fractions "an integer" is enough, for numbers out of
        // range the limits are included.
        const char* expected;
    };
    // The values sit close to the limits as well as far beyond them: 2147483648 is one above the
    // largest int. For the enum field 4294967296 matters because cutting it to 32 bits would give
    // a plausible 0.
    const Case cases[] = {
        {"count", "2147483648", "an integer from -2147483648 to 2147483647"},
        {"count", "-2147483649", "an integer from -2147483648 to 2147483647"},
        {"count", "1e20", "an integer from -2147483648 to 2147483647"},
        {"count", "-1e300", "an integer from -2147483648 to 2147483647"},
        {"count", "18446744073709551615", "an integer from -2147483648 to 2147483647"},
        {"count", "2147483647.5", "an integer"},
        {"count", "2.5", "an integer"},
        {"big", "9223372036854775808",
         "an integer from -9223372036854775808 to 9223372036854775807"},
        {"big", "9.3e18", "an integer from -9223372036854775808 to 9223372036854775807"},
        {"big", "-9.3e18", "an integer from -9223372036854775808 to 9223372036854775807"},
        {"shade", "4294967296", "an integer from -2147483648 to 2147483647"},
        {"shade", "0.5", "an integer"},
        {"numbers", "[1,3000000000]", "an integer from -2147483648"},
        {"ratio", "1e39", "a number within the range of a float"},
        {"ratio", "-3.4028236e38", "a number within the range of a float"},
    };
    for (const Case& c : cases) {
        const std::string text = Member(c.member, c.value);
        // Caught by hand because the message is examined as well. A value read without error is
        // recorded and the loop goes on to the next case.
        try {
            (void)FromJson<Sample>(text);
            ADD_FAILURE() << "read without error: " << text;
        } catch (const JsonError& error) {
            EXPECT_THAT(error.what(), HasSubstr(std::string("expected ") + c.expected)) << text;
            EXPECT_THAT(error.what(), HasSubstr(std::string("got the number "))) << text;
        }
    }
}

TEST(Codec, NumbersAtTheEdgesOfTheFieldAreRead) {
    struct IntCase {
        const char* value;
        int expected;
    };
    // A whole number counts as an integer however it is spelled, so "8.0" and "1e3" are read as 8
    // and 1000.
    const IntCase ints[] = {
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"8.0", 8},
        {"-0.0", 0},
        {"1e3", 1000},
        {"-2147483648.0", std::numeric_limits<int>::min()},
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(FromJson<Sample>(Member("count", c.value))->count, c.expected) << c.value;
    }

    struct BigCase {
        const char* value;
        std::int64_t expected;
    };
    // The lowest value is a power of two and therefore exact as a double, so its exponent form is
    // accepted. The positive counterpart, 9223372036854775808, is one too large.
    const BigCase bigs[] = {
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"-9.223372036854775808e18", std::numeric_limits<std::int64_t>::min()},
        {"4.5e15", 4500000000000000},
    };
    for (const BigCase& c : bigs) {
        EXPECT_EQ(FromJson<Sample>(Member("big", c.value))->big, c.expected) << c.value;
    }

    // A value that names no enumerator is kept as it is.
    EXPECT_EQ(FromJson<Sample>(Member("shade", "42"))->shade, static_cast<Shade>(42));

    struct FloatCase {
        const char* value;
        float expected;
    };
    // 16777217 lies halfway between two floats and rounds to the even one, 16777216. 1e-46 is less
    // than half the smallest float above zero, so it becomes 0 and is not an error.
    const FloatCase floats[] = {
        // The shortest text of the largest float lies just above it and reads back as it.
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"-3.4028235e38", -std::numeric_limits<float>::max()},
        {"1e-46", 0.0f},
        {"16777217", 16777216.0f},
        {"7", 7.0f},
    };
    for (const FloatCase& c : floats) {
        EXPECT_EQ(FromJson<Sample>(Member("ratio", c.value))->ratio, c.expected) << c.value;
    }
}

// Goes through printed text and not just the Json value, so printing and parsing are tested along
// with the codec.
template <class T>
T WriteAndReadBack(T value) {
    WriteContext write;
    Json written;
    Codec<T>::Write(value, written, write);
    const std::optional<Json> parsed = ParseJson(DumpJson(written));
    T read{};
    ReadContext context;
    Codec<T>::Read(*parsed, read, context);
    return read;
}

TEST(Codec, FloatIsWrittenAsItsShortestTextAndReadsBackBitForBit) {
    Sample s;
    s.ratio = 0.8f;
    // The comma fixes the end of the number; without it a longer text such as 0.80000001 would
    // match too.
    EXPECT_THAT(ToJson(s), HasSubstr("\"ratio\":0.8,"));
    s.ratio = 1.0f / 3.0f;
    EXPECT_THAT(ToJson(s), HasSubstr("\"ratio\":0.33333334,"));

    const float edges[] = {0.0f,
                           -0.0f,
                           std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::max(),
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::epsilon(),
                           16777216.0f};
    for (float value : edges) {
        // Bits are compared because 0.0f == -0.0f holds, so a lost sign of zero would otherwise go
        // unnoticed.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(WriteAndReadBack(value)),
                  std::bit_cast<std::uint32_t>(value))
            << value;
    }
    std::mt19937 random(20240611);
    int checked = 0;
    while (checked < 100000) {
        // Random bit patterns reach tiny and huge magnitudes alike, which a uniform range of
        // values would hardly do. The cast is needed because the generator's result type may be
        // wider than 32 bits, and bit_cast demands equal sizes.
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        // Infinities and NaN are written as null and cannot come back bit for bit. They are
        // skipped before the count, so 100000 finite values are really checked.
        if (!std::isfinite(value)) {
            continue;
        }
        ++checked;
        const float read = WriteAndReadBack(value);
        // Tested with a plain condition so that the first mismatch ends the test, instead of
        // reporting up to 100000 of them.
        if (std::bit_cast<std::uint32_t>(read) != std::bit_cast<std::uint32_t>(value)) {
            FAIL() << "float " << value << " read back as " << read;
        }
    }
}

TEST(Codec, DoubleReadsBackBitForBit) {
    std::mt19937_64 random(20240611);
    int checked = 0;
    while (checked < 20000) {
        const double value = std::bit_cast<double>(static_cast<std::uint64_t>(random()));
        if (!std::isfinite(value)) {
            continue;
        }
        ++checked;
        const double read = WriteAndReadBack(value);
        if (std::bit_cast<std::uint64_t>(read) != std::bit_cast<std::uint64_t>(value)) {
            FAIL() << "double " << value << " read back as " << read;
        }
    }
}

TEST(Codec, NonFiniteNumberIsWrittenAsNullAndReadsBackAsNaN) {
    Sample s;
    s.ratio = std::numeric_limits<float>::quiet_NaN();
    // JSON has no notation for infinity, so its sign and kind are lost: negative infinity reads
    // back as NaN too.
    s.precise = -std::numeric_limits<double>::infinity();
    const std::string text = ToJson(s);
    EXPECT_THAT(text, HasSubstr("\"ratio\":null,\"precise\":null,"));
    const std::optional<Sample> read = FromJson<Sample>(text);
    ASSERT_TRUE(read);
    EXPECT_TRUE(std::isnan(read->ratio));
    EXPECT_TRUE(std::isnan(read->precise));
}

TEST(Codec, SmallIntegerTypesAreRangeChecked) {
    ReadContext context;
    std::uint8_t byte = 0;
    Codec<std::uint8_t>::Read(Json(255), byte, context);
    EXPECT_EQ(byte, 255);
    EXPECT_THROW(Codec<std::uint8_t>::Read(Json(256), byte, context), JsonError);
    EXPECT_THROW(Codec<std::uint8_t>::Read(Json(-1), byte, context), JsonError);
    // The same number held as floating point, which has to be refused just like the integer -1
    // above.
    EXPECT_THROW(Codec<std::uint8_t>::Read(Json(-1.0), byte, context), JsonError);
    std::uint64_t wide = 0;
    Codec<std::uint64_t>::Read(Json(18446744073709551615u), wide, context);
    EXPECT_EQ(wide, std::numeric_limits<std::uint64_t>::max());
    // This double is exactly 2 to the power of 64, one more than the largest value. That largest
    // value has no exact double and would itself round up to this one, so a limit check done in
    // double could let it through.
    EXPECT_THROW(Codec<std::uint64_t>::Read(Json(1.8446744073709552e19), wide, context), JsonError);
    // Three reads into it have failed since it was set, and a failed read must leave the target as
    // it was.
    EXPECT_EQ(byte, 255);
}

}  // namespace
