/*
 * Converts sample texts through RemoteValue and checks which ones count as a number or a boolean.
 * Each table row pairs a text with an optional result, and an empty optional means the conversion
 * must throw RemoteValueError. A new case is therefore just one more row; the last test looks at
 * the message that the error carries.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/RemoteConfigService.h"

namespace {

using platform::RemoteValue;
using platform::RemoteValueError;

struct DoubleCase {
    const char* text;
    std::optional<double> expected;  // none: the conversion throws
};

TEST(RemoteValue, DoubleValueAcceptsFiniteDecimalsOnly) {
    // Outer white space is dropped, so " 3 " gives 3, but a blank inside, as in "7 9", throws.
    // "1e999" is well formed yet too large for a double, and throws instead of giving infinity.
    const DoubleCase cases[] = {
        {"7.9", 7.9},      {"-2.5", -2.5}, {" 3 ", 3.0},     {"+4", 4.0}, {"1e3", 1000.0},
        {"0", 0.0},        {".5", 0.5},    {"\t12\n", 12.0}, {"", {}},    {"   ", {}},
        {"abc", {}},       {"7.9x", {}},   {"7 9", {}},      {"nan", {}}, {"inf", {}},
        {"-infinity", {}}, {"1e999", {}},  {"+", {}},        {"+-1", {}}, {"--1", {}},
        {"0x10", {}},      {"true", {}},
    };
    for (const DoubleCase& c : cases) {
        // Names the row in any failure below, since all rows share the same assertions.
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        const RemoteValue value(c.text);
        if (c.expected) {
            EXPECT_DOUBLE_EQ(value.DoubleValue(), *c.expected);
        } else {
            EXPECT_THROW(value.DoubleValue(), RemoteValueError);
        }
        // The string reading is always the text unchanged.
        EXPECT_EQ(value.StringValue(), c.text);
    }
}

struct BoolCase {
    const char* text;
    std::optional<bool> expected;
};

TEST(RemoteValue, BooleanValueAcceptsTrueFalseOneZero) {
    // Case and outer blanks do not matter, but the rest must match whole: "1" is true while "1.0"
    // and "2" throw, so no number is converted.
    const BoolCase cases[] = {
        {"true", true},   {"TRUE", true}, {" True ", true}, {"1", true}, {"false", false},
        {"False", false}, {"0", false},   {"", {}},         {"yes", {}}, {"2", {}},
        {"truex", {}},    {"1.0", {}},    {"t", {}},
    };
    for (const BoolCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        const RemoteValue value(c.text);
        if (c.expected) {
            EXPECT_EQ(value.BooleanValue(), *c.expected);
        } else {
            EXPECT_THROW(value.BooleanValue(), RemoteValueError);
        }
    }
}

TEST(RemoteValue, ErrorMessageNamesTheTextAndTheFix) {
    try {
        (void)RemoteValue("five").DoubleValue();
        FAIL() << "expected RemoteValueError";
    } catch (const RemoteValueError& e) {
        // The quotes are part of the search, so the message must show the offending text in
        // quotes.
        EXPECT_NE(std::string(e.what()).find("\"five\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("remote configuration"), std::string::npos)
            << e.what();
    }
}

}  // namespace
