/*
 * Checks the two forms in which text from outside is written out: the log form, which escapes
 * control characters and malformed bytes, and the record form, which leaves them as they are. Both
 * cut text that passes a limit and append how many input bytes were left out. Most cases sit in
 * tables of input, limit and expected output, and the last test uses the default limits.
 */
#include "engine/OutsideText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::OutsideText;

TEST(OutsideTextTest, LogFormEscapesControlsAndBadBytesAndCutsAtTheLimit) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const std::string atLimit(16, 'a');
    // The limit applies to the escaped output, without the appended note, while the note counts
    // raw input bytes. With "abc", an escape byte and limit 8, the six-character escape would
    // reach 9, so the cut falls after 3 and one byte is reported. The text with a NUL is given its
    // length, since a plain literal would end there. Some literals are split because a hex escape
    // would swallow a following digit or letter such as 2 or b.
    const Case cases[] = {
        {"Plain", "interstitialLevelGap", 64, "interstitialLevelGap"},
        {"Empty", "", 64, ""},
        {"LineBreaksAndTabs", "a\nb\tc\rd", 64, R"(a\u000Ab\u0009c\u000Dd)"},
        {"NulAndDel", std::string("a\0b\x7F", 4), 64, R"(a\u0000b\u007F)"},
        {"ColourSequence", "\x1B[31mred\x1B[0m", 64, R"(\u001B[31mred\u001B[0m)"},
        {"TitleSequence", "\x1B]0;owned\x07", 64, R"(\u001B]0;owned\u0007)"},
        {"EightBitIntroducer",
         "\xC2\x9B"
         "2J",
         64, R"(\u009B2J)"},
        {"WellFormedUtf8Stays", "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", 64,
         "h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"BackslashStays", R"(C:\x)", 64, R"(C:\x)"},
        {"ByteThatStartsNothing",
         "a\xFF"
         "b",
         64, R"(a\xFFb)"},
        {"StrayContinuation", "\x80", 64, R"(\x80)"},
        {"Overlong", "\xC0\xAF", 64, R"(\xC0\xAF)"},
        {"Surrogate", "\xED\xA0\x80", 64, R"(\xED\xA0\x80)"},
        {"PastTheLastCodePoint", "\xF4\x90\x80\x80", 64, R"(\xF4\x90\x80\x80)"},
        {"SequenceCutShort", "a\xE2\x82", 64, R"(a\xE2\x82)"},
        {"ExactlyAtTheLimit", atLimit, 16, atLimit},
        {"OneOverTheLimit", atLimit + "b", 16, atLimit + "\u2026 (1 more byte)"},
        {"FarOverTheLimit", atLimit + std::string(1000, 'b'), 16,
         atLimit + "\u2026 (1000 more bytes)"},
        {"CutKeepsWholeCharacters", "ab\xE2\x82\xAC", 4, "ab\u2026 (3 more bytes)"},
        {"CutKeepsWholeEscapes", "abc\x1B", 8, "abc\u2026 (1 more byte)"},
        {"EscapesCountTowardTheLimit", "\x1B\x1B\x1B", 12,
         R"(\u001B\u001B)"
         "\u2026 (1 more byte)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutsideText::ForLog(c.text, c.limit), c.expected);
    }
}

TEST(OutsideTextTest, RecordFormOnlyCutsAtACharacterBoundary) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    // In the last case "ab" takes 2 bytes and the next character 3, which would pass the limit of
    // 4. The cut therefore falls after 2 and reports the 3 bytes plus the final x, 4 in all.
    const Case cases[] = {
        // The record's JSON writer escapes what the log form would.
        {"ControlsStay", "a\x1B[2J\n", 64, "a\x1B[2J\n"},
        {"ExactlyAtTheLimit", "abcde", 5, "abcde"},
        {"OverTheLimit", "abcdefg", 5, "abcde\u2026 (2 more bytes)"},
        {"CutKeepsWholeCharacters",
         "ab\xE2\x82\xAC"
         "x",
         4, "ab\u2026 (4 more bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutsideText::ForRecord(c.text, c.limit), c.expected);
    }
}

TEST(OutsideTextTest, AHugeValueIsBoundedByTheDefaultLimits) {
    const std::string huge = "\x1B]0;owned\x07" + std::string(10 << 20, 'x');
    const std::string log = OutsideText::ForLog(huge);
    // The ten bytes of the sequence take twenty escaped; the rest of the limit is 'x's.
    const std::size_t kept = 10 + (OutsideText::kLogBytes - 20);
    // 10 of the kept bytes are the sequence itself, so the remaining kept bytes are the x's.
    EXPECT_EQ(log, R"(\u001B]0;owned\u0007)" + std::string(kept - 10, 'x') + "\u2026 (" +
                       std::to_string(huge.size() - kept) + " more bytes)");
    const std::string record = OutsideText::ForRecord(huge);
    // Nothing is escaped and each character is a single byte, so the cut falls exactly at the
    // limit and the text before it is unchanged.
    EXPECT_EQ(record.substr(0, OutsideText::kRecordBytes),
              huge.substr(0, OutsideText::kRecordBytes));
    EXPECT_EQ(
        record.substr(OutsideText::kRecordBytes),
        "\u2026 (" + std::to_string(huge.size() - OutsideText::kRecordBytes) + " more bytes)");
}

}  // namespace
