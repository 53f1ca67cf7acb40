/*
 * Turns records into JSON text and back, and checks both the results and the errors raised on the
 * way. Most record tests start from literal text or from Filled, go through ToJson or FromJson,
 * and compare fields or whole strings; ReadError turns an expected exception into a value, so that
 * its path, file name and message can be examined. The ParseJson tests work one level lower, on
 * the parsed document itself, for nesting, member order and the size of messages. The tests share
 * no mutable data, so they can run in any order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/serialization/JsonRecord.h"
#include "engine/serialization/TestRecords.h"

namespace {

using engine::serial::DumpJson;
using engine::serial::FromJson;
using engine::serial::Json;
using engine::serial::JsonError;
using engine::serial::kMaxJsonDepth;
using engine::serial::ParseJson;
using engine::serial::ReadOptions;
using engine::serial::ToJson;
using engine::serial::UnknownMembers;
using serial_test::Holder;
using serial_test::Holders;
using serial_test::Limits;
using serial_test::Node;
using serial_test::Sample;
using serial_test::Shade;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Gives every field a value unlike its default, so that a field skipped by the writer shows in the
// text. Even the empty models list counts, because a new Sample holds one name there.
Sample Filled() {
    Sample s;
    s.enabled = false;
    s.count = -12;
    // Lies outside the 32-bit range, so a passage through int anywhere would change it.
    s.big = -9000000000;
    // As a float this is only near 0.1; widened to double it would print as 0.10000000149011612.
    // The expected text "0.1" therefore needs the writer to format it as a float.
    s.ratio = 0.1f;
    s.precise = 0.25;
    s.label = "say \"hi\"";
    s.shade = Shade::Blue;
    s.numbers = {3};
    s.names = {"x", "y"};
    s.models = {};
    s.limits = Limits{512, false};
    s.shared = std::make_shared<Limits>(Limits{64, true});
    s.entries = {Limits{1, false}, Limits{2, true}};
    s.maybe = 9;
    return s;
}

// Reads `text` as a Sample and returns the error it raises; fails the test when it reads.
JsonError ReadError(const std::string& text, const ReadOptions& options) {
    // Catches JsonError alone. An exception of another type leaves the function and fails the test
    // that called it.
    try {
        (void)FromJson<Sample>(text, options);
    } catch (const JsonError& error) {
        // Returned by value, since the caught object does not outlive the handler.
        return error;
    }
    // ADD_FAILURE records the failure and carries on, which a function with a return value needs;
    // the fatal macros contain a bare return. The empty error after it only satisfies the
    // signature.
    ADD_FAILURE() << "read without error: " << text;
    return JsonError("", "", "");
}

// Compares whole strings, so spacing, member order, escaping and number format are all fixed by
// one check.
TEST(JsonRecord, WritesCompactMembersInDeclarationOrder) {
    struct Case {
        const char* name;
        std::function<Sample()> make;
        const char* expected;
    };
    // An enum is expected as its number: Blue is 2 in the first case, the default Green is 1 in
    // the second.
    const Case cases[] = {
        {"filled", Filled,
         R"({"enabled":false,"count":-12,"big":-9000000000,"ratio":0.1,"precise":0.25,)"
         R"("label":"say \"hi\"","shade":2,"numbers":[3],"names":["x","y"],"models":[],)"
         R"("limits":{"memory":512,"lowEnd":false},"shared":{"memory":64,"lowEnd":true},)"
         R"("entries":[{"memory":1,"lowEnd":false},{"memory":2,"lowEnd":true}],"maybe":9})"},
        // An unset shared record is written as an object of its defaults; an empty optional
        // as null; the float 0.8f as 0.8.
        {"defaults", [] { return Sample{}; },
         R"({"enabled":true,"count":7,"big":5000000000,"ratio":0.8,"precise":2.5,)"
         R"("label":"start","shade":1,"numbers":[1,2],"names":["a"],"models":["Vivo 2007"],)"
         R"("limits":{"memory":2048,"lowEnd":true},"shared":{"memory":2048,"lowEnd":true},)"
         R"("entries":[{"memory":2048,"lowEnd":true}],"maybe":null})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToJson(c.make()), c.expected) << c.name;
    }
}

// Checks the text and the fields separately. Equal text alone would miss a value that was already
// lost in the first writing, since the second writing would repeat the loss.
TEST(JsonRecord, RoundTripReproducesEveryField) {
    const std::string text = ToJson(Filled());
    const std::optional<Sample> read = FromJson<Sample>(text);
    // Fatal, because the lines below dereference the result.
    ASSERT_TRUE(read);
    EXPECT_EQ(ToJson(*read), text);
    EXPECT_FALSE(read->enabled);
    EXPECT_EQ(read->count, -12);
    EXPECT_EQ(read->big, -9000000000);
    // Exact comparison is right here: the decimal 0.1 narrows to the same float that the literal
    // 0.1f names.
    EXPECT_EQ(read->ratio, 0.1f);
    EXPECT_EQ(read->precise, 0.25);
    EXPECT_EQ(read->label, "say \"hi\"");
    EXPECT_EQ(read->shade, Shade::Blue);
    EXPECT_THAT(read->numbers, ElementsAre(3));
    EXPECT_THAT(read->names, ElementsAre("x", "y"));
    EXPECT_THAT(read->models, IsEmpty());
    EXPECT_EQ(read->limits.memory, 512);
    ASSERT_TRUE(read->shared);
    EXPECT_EQ(read->shared->memory, 64);
    // The size must be settled before an entry is indexed.
    ASSERT_EQ(read->entries.size(), 2u);
    EXPECT_EQ(read->entries[1].memory, 2);
    // An empty optional compares unequal to any int, so this also proves that a value is present.
    EXPECT_EQ(read->maybe, 9);
}

// The text names three members and gives the two nested records only in part, so one reading shows
// what happens to absent members at both levels.
TEST(JsonRecord, AbsentMembersKeepDefaultsAndAbsentArraysReadEmpty) {
    const std::optional<Sample> read =
        FromJson<Sample>(R"({"count":3,"limits":{"memory":5},"shared":{"lowEnd":false}})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count, 3);
    // Scalars keep the constructor's defaults.
    EXPECT_TRUE(read->enabled);
    EXPECT_EQ(read->big, 5000000000);
    EXPECT_EQ(read->ratio, 0.8f);
    EXPECT_EQ(read->precise, 2.5);
    EXPECT_EQ(read->label, "start");
    EXPECT_EQ(read->shade, Shade::Green);
    EXPECT_FALSE(read->maybe);
    // Arrays and lists do not: absent reads as empty.
    EXPECT_THAT(read->numbers, IsEmpty());
    // A new Sample holds "a" here, so an empty result means the reader cleared the field and did
    // not merely leave it alone.
    EXPECT_THAT(read->names, IsEmpty());
    EXPECT_THAT(read->models, IsEmpty());
    EXPECT_THAT(read->entries, IsEmpty());
    // Inside a nested record present in part, the rest keeps its defaults.
    EXPECT_EQ(read->limits.memory, 5);
    EXPECT_TRUE(read->limits.lowEnd);
    // A new Sample has no shared record. The reader has to create one, and the memory of 2048
    // below comes from the defaults of that new Limits.
    ASSERT_TRUE(read->shared);
    EXPECT_EQ(read->shared->memory, 2048);
    EXPECT_FALSE(read->shared->lowEnd);
}

// Absent and null mean the same for a nested record, whether held by value or by pointer. As a
// result an unset shared pointer does not survive a reading: it comes back pointing at a record of
// defaults.
TEST(JsonRecord, AbsentOrNullNestedRecordReadsWithItsDefaults) {
    for (const char* text : {"{}", R"({"limits":null,"shared":null})"}) {
        const std::optional<Sample> read = FromJson<Sample>(text);
        ASSERT_TRUE(read) << text;
        EXPECT_EQ(read->limits.memory, 2048) << text;
        EXPECT_TRUE(read->limits.lowEnd) << text;
        ASSERT_TRUE(read->shared) << text;
        EXPECT_EQ(read->shared->memory, 2048) << text;
        EXPECT_TRUE(read->shared->lowEnd) << text;
    }
}

// Null empties an array in place of raising an error, and the default {1, 2} does not survive it.
// Plain scalars are stricter: a null count is refused in
// MemberOfTheWrongKindRaisesErrorNamingThePath.
TEST(JsonRecord, NullArrayAndNullOptionalReadEmpty) {
    const std::optional<Sample> read = FromJson<Sample>(R"({"numbers":null,"maybe":null})");
    ASSERT_TRUE(read);
    EXPECT_THAT(read->numbers, IsEmpty());
    EXPECT_FALSE(read->maybe);
    EXPECT_EQ(FromJson<Sample>(R"({"maybe":5})")->maybe, 5);
}

// Puts unknown members at the top level, in a nested record and in an array element. Each stands
// before or beside known ones, which must still be read; the value of "extra" is a whole subtree
// that has to be passed over.
TEST(JsonRecord, UnknownMembersAreIgnored) {
    const std::optional<Sample> read =
        FromJson<Sample>(R"({"extra":{"deep":[1,2]},"count":3,"limits":{"memory":5,"typo":true},)"
                         R"("entries":[{"other":1,"memory":6}]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count, 3);
    EXPECT_EQ(read->limits.memory, 5);
    ASSERT_EQ(read->entries.size(), 1u);
    EXPECT_EQ(read->entries[0].memory, 6);
}

// The path joins member names with dots and gives array positions in brackets, counted from zero.
// In the third case the empty first entry is accepted and the second holds the stray member, hence
// entries[1].extra.
TEST(JsonRecord, StrictReadingRejectsUnknownMembersNamingPathAndFile) {
    struct Case {
        const char* text;
        const char* path;
    };
    const Case cases[] = {
        {R"({"count":1,"bogus":1})", "bogus"},
        {R"({"limits":{"memory":1,"typo":2}})", "limits.typo"},
        {R"({"entries":[{},{"extra":1}]})", "entries[1].extra"},
        {R"({"shared":{"y":true}})", "shared.y"},
    };
    // The values are positional: strict mode, file name, reader extension.
    const ReadOptions strict{true, "sample.json", nullptr};
    for (const Case& c : cases) {
        const JsonError error = ReadError(c.text, strict);
        EXPECT_EQ(error.MemberPath(), c.path) << c.text;
        EXPECT_EQ(error.FileName(), "sample.json");
        EXPECT_EQ(std::string(error.what()),
                  "unknown member '" + std::string(c.path) +
                      "' in 'sample.json': the record declares no field of that name; correct "
                      "the name or remove the member");
        // The same text reads under the default options, so the strict flag alone causes the
        // error.
        EXPECT_NO_THROW((void)FromJson<Sample>(c.text)) << c.text;
    }
}

// The one conversion between kinds that the reader allows here. The text comes from the parsed
// value and not from the spelling in the document: 1e20 turns into 1e+20, while 8.0 keeps its
// fraction and so stays distinct from 8.
TEST(JsonRecord, NumberReadIntoTextFieldYieldsItsDecimalText) {
    struct Case {
        const char* value;
        const char* text;
    };
    // The last value is the largest unsigned 64-bit integer. It exceeds the signed range and a
    // double cannot hold it exactly, so its digits survive only if it stays unsigned.
    const Case cases[] = {
        {"8", "8"},
        {"42", "42"},
        {"-3", "-3"},
        {"2.5", "2.5"},
        {"8.0", "8.0"},
        {"1e20", "1e+20"},
        {"18446744073709551615", "18446744073709551615"},
    };
    for (const Case& c : cases) {
        // The value is spliced in without quotes, giving for example {"label":8}, so that the
        // parser sees a number.
        const auto read = FromJson<Sample>(std::string(R"({"label":)") + c.value + "}");
        ASSERT_TRUE(read) << c.value;
        EXPECT_EQ(read->label, c.text) << c.value;
    }
    // The conversion applies to each element, so numbers and strings may be mixed in one array, in
    // a vector and in a list alike.
    const auto list = FromJson<Sample>(R"({"names":[8,"x"],"models":[42,"OPPO CPH1853"]})");
    ASSERT_TRUE(list);
    EXPECT_THAT(list->names, ElementsAre("8", "x"));
    EXPECT_THAT(list->models, ElementsAre("42", "OPPO CPH1853"));
}

// Blank text gives an empty optional, not an error and not a record of defaults. Callers can so
// tell it from "{}", which yields a record, and from "{", which raises an error.
TEST(JsonRecord, EmptyTextReadsAsNothing) {
    for (const char* text : {"", " ", "\n\t\r "}) {
        EXPECT_FALSE(FromJson<Sample>(text)) << '"' << text << '"';
    }
}

TEST(JsonRecord, InvalidJsonRaisesErrorNamingFileAndPosition) {
    struct Case {
        const char* text;
        const char* detail;
    };
    // Columns count from 1 and point at the character that broke the parse, or just past the end.
    // In "{}\n trailing" the second line starts with a space, then "tr" still fits the literal
    // true, and the "a" in column 4 does not. "nonsense" fails at its second letter in the same
    // way, against null.
    const Case cases[] = {
        {"{", "parse error at line 1, column 2: "},
        {R"({"count":})", "parse error at line 1, column 10: "},
        {"nonsense", "parse error at line 1, column 2: "},
        {"{}\n trailing", "parse error at line 2, column 4: "},
        {"[1,]", "parse error at line 1, column 4: "},
        {R"({"count":1,})", "parse error at line 1, column 12: "},
        {"\"\xff\"", "parse error at line 1, column 2: "},
        // Too large for any number field; the library gives no position for it.
        {"[1e400]", "number overflow parsing '1e400'"},
    };
    for (const Case& c : cases) {
        // Lenient mode concerns unknown members only; malformed text raises an error all the same.
        const JsonError error = ReadError(c.text, ReadOptions{false, "policy.json", nullptr});
        EXPECT_THAT(error.what(),
                    HasSubstr(std::string("'policy.json' is not valid JSON: ") + c.detail))
            << c.text;
        EXPECT_EQ(error.FileName(), "policy.json");
    }
}

// Apart from numbers read as text, kinds are not converted: the string "7" is no integer, 1 is no
// boolean, and an enum is not read from its name. A wrong top-level value has an empty path, since
// no member leads to it.
TEST(JsonRecord, MemberOfTheWrongKindRaisesErrorNamingThePath) {
    struct Case {
        const char* text;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"count":"7"})", "count", "expected an integer"},
        {R"({"count":null})", "count", "expected an integer"},
        {R"({"count":true})", "count", "expected an integer"},
        {R"({"enabled":1})", "enabled", "expected true or false"},
        {R"({"label":true})", "label", "expected a string"},
        {R"({"label":["x"]})", "label", "expected a string"},
        {R"({"ratio":"0.5"})", "ratio", "expected a number"},
        {R"({"shade":"Green"})", "shade", "expected an integer"},
        {R"({"numbers":{"a":1}})", "numbers", "expected an array"},
        {R"({"numbers":[1,"2"]})", "numbers[1]", "expected an integer"},
        {R"({"limits":[1]})", "limits", "expected an object"},
        {R"({"entries":[{},{"memory":"x"}]})", "entries[1].memory", "expected an integer"},
        {R"({"shared":{"lowEnd":"yes"}})", "shared.lowEnd", "expected true or false"},
        {R"({"maybe":"5"})", "maybe", "expected an integer"},
        {R"([1])", "", "expected an object for the top-level value"},
    };
    for (const Case& c : cases) {
        const JsonError error = ReadError(c.text, ReadOptions{false, "sample.json", nullptr});
        EXPECT_EQ(error.MemberPath(), c.path) << c.text;
        EXPECT_THAT(error.what(), HasSubstr(c.expected)) << c.text;
        EXPECT_THAT(error.what(), HasSubstr("in 'sample.json', got ")) << c.text;
    }
    // Pins one message in full, as the loop checks only pieces. The braced options stand inside
    // the parentheses of ReadError, which keeps the macro from splitting its arguments at their
    // commas.
    EXPECT_STREQ(
        ReadError(R"({"entries":[{},{"memory":"x"}]})", {false, "sample.json", nullptr}).what(),
        "expected an integer for member 'entries[1].memory' in 'sample.json', got a "
        "string");
}

// JSON has no notion of two members being one object, so sharing ends at the writing: the record
// is written out at each place that holds it.
TEST(JsonRecord, SharedNestedRecordIsWrittenTwiceAndReadsBackAsTwoCopies) {
    auto limits = std::make_shared<Limits>(Limits{512, false});
    Holders written;
    written.holders = {Holder{1, limits}, Holder{2, limits}};
    const std::string text = ToJson(written);
    EXPECT_EQ(text, R"({"holders":[{"id":1,"limits":{"memory":512,"lowEnd":false}},)"
                    R"({"id":2,"limits":{"memory":512,"lowEnd":false}}]})");

    std::optional<Holders> read = FromJson<Holders>(text);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->holders.size(), 2u);
    ASSERT_TRUE(read->holders[0].limits && read->holders[1].limits);
    // Compares the pointers, not the contents, which are equal at this point.
    EXPECT_NE(read->holders[0].limits, read->holders[1].limits);
    // Changing one copy and finding 512 in the other shows that they are independent.
    read->holders[0].limits->memory = 1;
    EXPECT_EQ(read->holders[1].limits->memory, 512);
    // The written record's shared one is untouched by the reading.
    EXPECT_EQ(limits->memory, 512);
}

// The byte 0xFF never occurs in valid UTF-8. It is written as the replacement character U+FFFD,
// the bytes EF BF BD, so writing succeeds but the original byte cannot be recovered by reading.
TEST(JsonRecord, WritingReplacesInvalidUtf8InsteadOfFailing) {
    Sample s;
    s.label = "ok\xff";
    std::string text;
    ASSERT_NO_THROW(text = ToJson(s));
    // The closing quote in the pattern shows that one bad byte yields exactly one replacement.
    EXPECT_THAT(text, HasSubstr("\"label\":\"ok\xEF\xBF\xBD\""));
    EXPECT_EQ(FromJson<Sample>(text)->label, "ok\xEF\xBF\xBD");
}

// Recursion as deep as the document could exhaust the stack and end the process, which no handler
// could catch. The reader must therefore stop at a fixed depth with a JsonError.
TEST(JsonRecord, DeeplyNestedDocumentIsRejectedNotOverflowingTheStack) {
    // Each level is an object holding an array, so it costs two levels of JSON nesting: nested(2)
    // is {"children":[{"children":[]}]}. With 100 levels the document is 200 deep, below the limit
    // of 256.
    const auto nested = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i) {
            text += R"({"children":[)";
        }
        for (int i = 0; i < levels; ++i) {
            text += "]}";
        }
        return text;
    };
    // Each level adds a member and an index to the path.
    EXPECT_NO_THROW((void)FromJson<Node>(nested(100)));
    try {
        (void)FromJson<Node>(nested(100000));
        ADD_FAILURE() << "a document nested 100000 levels deep was read";
    } catch (const JsonError& error) {
        // The limit is spelled out as a number here and in NestingIsLimitedWhileParsing, so a new
        // limit in the message means changing both.
        EXPECT_THAT(error.what(), HasSubstr("nested more than 256 levels"));
    }
}

// `levels` times `open`, then `core`, then as many `close`.
std::string Nested(std::size_t levels, const std::string& open, const std::string& close,
                   const std::string& core = {}) {
    std::string text;
    // This is the exact final length, so even 100000 levels are built in one allocation.
    text.reserve(levels * (open.size() + close.size()) + core.size());
    for (std::size_t i = 0; i < levels; ++i) {
        text += open;
    }
    // Objects need a core: Nested(2, {"a":, }, 1) gives {"a":{"a":1}}, whereas without the 1 the
    // text would be a syntax error and not a test of depth. Arrays may stay empty.
    text += core;
    for (std::size_t i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

// Tests both sides of the boundary: exactly kMaxJsonDepth levels parse, one more does not.
TEST(ParseJson, NestingIsLimitedWhileParsing) {
    struct Case {
        const char* name;
        std::size_t levels;
        const char* open;
        const char* close;
        const char* core;
        bool parses;
    };
    // Arrays and objects count towards the same limit. In the mixed case each level opens both, so
    // with a limit of 256 there are 257 / 2 + 1 = 129 pairs, or 258 levels; 128 pairs would just
    // fit.
    const Case cases[] = {
        {"ArraysAtTheLimit", kMaxJsonDepth, "[", "]", "", true},
        {"ObjectsAtTheLimit", kMaxJsonDepth, R"({"a":)", "}", "1", true},
        {"ArraysOneDeeper", kMaxJsonDepth + 1, "[", "]", "", false},
        {"ObjectsOneDeeper", kMaxJsonDepth + 1, R"({"a":)", "}", "1", false},
        {"MixedOneDeeper", (kMaxJsonDepth + 1) / 2 + 1, R"({"a":[)", "]}", "", false},
        {"Arrays100000Deep", 100000, "[", "]", "", false},
        {"Objects100000Deep", 100000, R"({"a":)", "}", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = Nested(c.levels, c.open, c.close, c.core);
        if (c.parses) {
            EXPECT_TRUE(ParseJson(text, "deep.json").has_value());
            continue;
        }
        try {
            (void)ParseJson(text, "deep.json");
            ADD_FAILURE() << "parsed";
        } catch (const JsonError& error) {
            EXPECT_THAT(error.what(), HasSubstr("'deep.json' is nested more than 256 levels"));
            EXPECT_EQ(error.FileName(), "deep.json");
        }
    }
}

// With this many members, a parser that searched all earlier names for each new one would make
// about 5 billion comparisons, so the size also exercises how names are looked up.
TEST(ParseJson, WideObjectKeepsMemberOrderAndTheLaterOfTwoEqualNames) {
    std::string text = "{";
    constexpr int kMembers = 100000;
    for (int i = 0; i < kMembers; ++i) {
        text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    // A repeated name keeps its first place and takes the later value.
    text += R"("m5":"again","last":[1,{"x":2}]})";
    const std::optional<Json> parsed = ParseJson(text);
    ASSERT_TRUE(parsed);
    // m0 to m99999 make 100000 members, the repeated m5 adds none and "last" adds one.
    ASSERT_EQ(parsed->size(), static_cast<std::size_t>(kMembers + 1));
    auto it = parsed->begin();
    EXPECT_EQ(it.key(), "m0");
    // Five steps from m0 reach the sixth place, where m5 was first written.
    std::advance(it, 5);
    EXPECT_EQ(it.key(), "m5");
    EXPECT_EQ(*it, "again");
    EXPECT_EQ(parsed->at("m99999"), 99999);
    EXPECT_EQ(DumpJson(parsed->back()), R"([1,{"x":2}])");
}

// Uses the library's own parser as the reference, so the expected results need not be written out
// by hand.
TEST(ParseJson, AgreesWithTheLibraryParserOnValidText) {
    std::string manyWithRepeats = "{";
    for (int i = 0; i < 40; ++i) {
        // Forty values go to 25 names, so k0 to k14 occur twice; k3 first gets 3, then 28.
        manyWithRepeats += "\"k" + std::to_string(i % 25) + "\":" + std::to_string(i) + ",";
    }
    // Gives k3 a third value, an object that repeats a name itself and should come out as
    // {"x":[3],"y":2}.
    manyWithRepeats += R"("k3":{"x":1,"y":2,"x":[3]}})";
    const std::string texts[] = {"null",
                                 "true",
                                 "-12",
                                 "18446744073709551615",
                                 "2.5",
                                 R"("a\u00e9")",
                                 "[]",
                                 "{}",
                                 R"([[],{},[{}]])",
                                 R"({"a":{"b":[null,false]}})",
                                 R"({"a":1,"b":2,"a":3})",
                                 manyWithRepeats};
    for (const std::string& text : texts) {
        const std::optional<Json> parsed = ParseJson(text);
        ASSERT_TRUE(parsed) << text;
        // Comparing the written text checks the order of members as well as their values.
        EXPECT_EQ(DumpJson(*parsed), DumpJson(Json::parse(text))) << text;
    }
}

// Each text is more than a million bytes long, yet the message must stay under 600. It still has
// to name the file and the cause.
TEST(ParseJson, ErrorQuotesOnlyABoundedExcerptOfTheText) {
    const std::string huge(1 << 20, 'x');
    struct Case {
        const char* name;
        std::string text;
        const char* mention;
    };
    // The bad byte and the control character come after the long string, when a parser that quotes
    // its last token would have all of it to repeat.
    const Case cases[] = {
        {"BadByteAfterALongString", "[\"" + huge + "\xFF\"]", "ill-formed UTF-8"},
        {"UnterminatedString", R"({"a": ")" + huge, "line 1, column"},
        {"NumberTooLarge", "[1" + std::string(1 << 20, '0') + "]", "number overflow"},
        {"ControlCharacterInString", "[\"" + huge + "\n\"]", "control character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)ParseJson(c.text, "big.json");
            ADD_FAILURE() << "parsed";
        } catch (const JsonError& error) {
            const std::string message = error.what();
            // On failure only the first 600 characters are printed, so that the test report stays
            // bounded too.
            EXPECT_LT(message.size(), 600u) << message.substr(0, 600);
            EXPECT_THAT(message, HasSubstr("'big.json' is not valid JSON"));
            EXPECT_THAT(message, HasSubstr(c.mention));
            // A message must fit on one line of a log, even when the text at fault is a line
            // break, as in the last case.
            EXPECT_EQ(message.find('\n'), std::string::npos);
        }
    }
}

// Covers errors raised after parsing has succeeded, where the excerpt comes from a member name or
// a value.
TEST(JsonRecord, MessagesQuoteBoundedEscapedExcerptsOfNamesFromTheDocument) {
    const std::string longName(100000, 'k');
    struct Case {
        const char* name;
        std::string text;
        bool strict;
        const char* mention;
    };
    const Case cases[] = {
        {"UnknownLongMember", R"({"limits":{")" + longName + R"(":1}})", true,
         "unknown member 'limits.kkkk"},
        {"UnknownMemberWithLineBreak", R"({"bad\nname":1})", true, R"('bad\u000Aname')"},
        {"HugeNumberForAnInteger", R"({"count":1e308})", false, "for member 'count'"},
        {"HugeStringForAnInteger", R"({"count":")" + longName + R"("})", false, "got a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonError error = ReadError(c.text, ReadOptions{c.strict, "sample.json", nullptr});
        const std::string message = error.what();
        EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
        EXPECT_THAT(message, HasSubstr(c.mention));
        EXPECT_THAT(message, HasSubstr("'sample.json'"));
        EXPECT_EQ(message.find('\n'), std::string::npos);
        // The path kept in the error is shortened as well, not just the message, although the name
        // has 100000 characters.
        EXPECT_LT(error.MemberPath().size(), 100u);
    }
}

// With a collector set, ignored members do not stop the reading but are recorded by path.
TEST(JsonRecord, LenientReadingReportsTheMembersItIgnores) {
    // Reads with strict left at its default and returns what was collected. Each text passed in
    // must set limits.memory to 5, which shows that the known members were still read.
    const auto read = [](const std::string& text) {
        UnknownMembers unknown;
        ReadOptions options;
        options.fileName = "sample.json";
        options.unknownMembers = &unknown;
        const std::optional<Sample> sample = FromJson<Sample>(text, options);
        EXPECT_TRUE(sample);
        EXPECT_EQ(sample->limits.memory, 5);
        return unknown;
    };
    // Names match by exact case, so "lowend" is unknown beside the declared "lowEnd". The paths
    // are expected in document order.
    const UnknownMembers some = read(R"({"count":3,"typo":1,"limits":{"memory":5,"lowend":true},)"
                                     R"("entries":[{"memory":1},{"extra":[1]}]})");
    EXPECT_EQ(some.count, 3u);
    EXPECT_THAT(some.paths, ElementsAre("typo", "limits.lowend", "entries[1].extra"));

    std::string many = R"({"limits":{"memory":5})";
    for (int i = 0; i < 30; ++i) {
        many += ",\"more" + std::to_string(i) + "\":0";
    }
    const UnknownMembers counted = read(many + "}");
    // The count covers all ignored members, while the list stops at kKept paths. The first ones
    // are kept: more0 to more19 out of 30, which makes kKept 20.
    EXPECT_EQ(counted.count, 30u);
    ASSERT_EQ(counted.paths.size(), UnknownMembers::kKept);
    EXPECT_EQ(counted.paths.front(), "more0");
    EXPECT_EQ(counted.paths.back(), "more19");
}

}  // namespace
