/*
 * Works with schemas directly: the order and lookup of fields, inheritance, and a codec supplied
 * for a type that is no record. A Describe method lists the fields, SchemaOf hands out the
 * resulting schema, and reading a field passes its JSON value to the codec for its type. One
 * ReadContext goes down through all of this with the file name, strictness and extension, so the
 * caller must set the extension before reading a LimitsRef.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/serialization/JsonRecord.h"
#include "engine/serialization/TestRecords.h"

// A codec of the kind the scene loader adds: a reference written as a name and resolved
// through the reader's extension.
namespace serial_test {

// Holds plain pointers and owns nothing. The Limits records must outlive the table and every
// LimitsRef resolved through it.
struct LimitsTable : engine::serial::ReadExtension {
    std::map<std::string, Limits*> byName;
};

struct LimitsRef {
    Limits* target = nullptr;
};

}  // namespace serial_test

// Stands ahead of Wired, because a specialization has to be declared before the first use that
// would instantiate the general template.
template <>
struct engine::serial::Codec<serial_test::LimitsRef> {
    // Writes null whatever the target is, and Read accepts only a string, so references go one way
    // here.
    static void Write(const serial_test::LimitsRef&, Json& out, WriteContext&) { out = nullptr; }
    static void Read(const Json& in, serial_test::LimitsRef& out, ReadContext& context) {
        // The cast gives null both when no extension is set and when it is of another type, so one
        // check covers both.
        auto* table = dynamic_cast<serial_test::LimitsTable*>(context.extension);
        if (table == nullptr) {
            // The code below relies on Fail throwing, since table is dereferenced without a
            // further check.
            context.Fail("a limits reference needs a reader with a limits table");
        }
        if (!in.is_string()) {
            context.FailExpected("the name of a limits record", in);
        }
        // Uses find because operator[] would add a null entry for an unknown name.
        const auto found = table->byName.find(in.get<std::string>());
        if (found == table->byName.end()) {
            context.Fail("no limits record named '" + in.get<std::string>() + "'");
        }
        // Assigned only after every check has passed, so a failed read leaves the target as it
        // was.
        out.target = found->second;
    }
};

namespace {

using engine::serial::FromJson;
using engine::serial::Json;
using engine::serial::JsonError;
using engine::serial::ReadContext;
using engine::serial::ReadInto;
using engine::serial::ReadOptions;
using engine::serial::Schema;
using engine::serial::SchemaOf;
using engine::serial::ToJson;
using serial_test::Limits;
using serial_test::LimitsRef;
using serial_test::LimitsTable;
using serial_test::Sample;
using testing::ElementsAre;
using testing::HasSubstr;

struct Base {
    int level = 1;
    std::string title = "base";

    static void Describe(Schema<Base>& s) {
        s.Field("level", &Base::level);
        s.Field("title", &Base::title);
    }
};

struct Derived : Base {
    bool extra = true;

    static void Describe(Schema<Derived>& s) {
        s.Field("extra", &Derived::extra);
        // The place of this call decides the order: the base fields follow "extra" because it is
        // declared first.
        s.Inherit<Base>();
        // A single member of a base may also be named directly; here none is left.
    }
};

// Keeps its references in a vector, so the codec is reached through an array inside a record and
// not directly.
struct Wired {
    std::vector<LimitsRef> targets;
    int weight = 3;

    static void Describe(Schema<Wired>& s) {
        s.Field("targets", &Wired::targets);
        s.Field("weight", &Wired::weight);
    }
};

std::vector<std::string> FieldNames(const auto& schema) {
    std::vector<std::string> names;
    for (const auto& field : schema.Fields()) {
        names.push_back(field->Name());
    }
    return names;
}

TEST(Schema, ListsFieldsInDeclarationOrderAndFindsThemByName) {
    EXPECT_THAT(FieldNames(SchemaOf<Sample>()),
                ElementsAre("enabled", "count", "big", "ratio", "precise", "label", "shade",
                            "numbers", "names", "models", "limits", "shared", "entries", "maybe"));
    // Comparing addresses shows that repeated calls give the same schema object, so a pointer from
    // Find is not tied to a temporary.
    EXPECT_EQ(&SchemaOf<Sample>(), &SchemaOf<Sample>());
    // Lookup respects case and answers an unknown name with null.
    EXPECT_EQ(SchemaOf<Sample>().Find("Count"), nullptr);

    // One field read on its own, as a loader that reads overrides member by member does.
    Sample s;
    ReadContext context;
    context.fileName = "level.json";
    const auto* memory = SchemaOf<Limits>().Find("memory");
    ASSERT_NE(memory, nullptr);
    memory->Read(Json(96), s.limits, context);
    EXPECT_EQ(s.limits.memory, 96);
    try {
        memory->Read(Json("x"), s.limits, context);
        ADD_FAILURE() << "a string was read into an int field";
    } catch (const JsonError& error) {
        // The path starts at the field that was read, so it is "memory" and not "limits.memory".
        EXPECT_EQ(error.MemberPath(), "memory");
    }
}

TEST(Schema, InheritedFieldsTakeTheirPlaceInTheOrder) {
    EXPECT_THAT(FieldNames(SchemaOf<Derived>()), ElementsAre("extra", "level", "title"));
    Derived d;
    d.level = 4;
    EXPECT_EQ(ToJson(d), R"({"extra":true,"level":4,"title":"base"})");
    // The members come in another order than declared and "level" is missing; the base default of
    // 1 must remain.
    const std::optional<Derived> read = FromJson<Derived>(R"({"title":"t","extra":false})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->level, 1);
    EXPECT_EQ(read->title, "t");
    EXPECT_FALSE(read->extra);
}

TEST(Schema, CodecsReachTheReaderExtensionAtAnyDepth) {
    Limits low{256, true};
    Limits high{4096, false};
    LimitsTable table;
    table.byName = {{"low", &low}, {"high", &high}};

    // Parsed separately because ReadInto takes a document and an existing record, whereas FromJson
    // takes text and makes the record.
    const Json document = Json::parse(R"({"targets":["high","low"],"weight":5})");
    Wired wired;
    ReadContext context;
    context.strict = true;
    context.fileName = "scene.json";
    context.extension = &table;
    ReadInto(document, wired, context);
    ASSERT_EQ(wired.targets.size(), 2u);
    // Compares addresses: a reference must lead to the record in the table, not to a copy.
    EXPECT_EQ(wired.targets[0].target, &high);
    EXPECT_EQ(wired.targets[1].target, &low);
    EXPECT_EQ(wired.weight, 5);

    struct Case {
        const char* text;
        LimitsTable* extension;
        const char* message;
    };
    // In the first case "low" resolves at index 0 and "none" fails at index 1, hence targets[1].
    // The second passes a null extension. The last fails only because the options below are
    // strict.
    const Case cases[] = {
        {R"({"targets":["low","none"]})", &table,
         "no limits record named 'none' (member 'targets[1]' in 'scene.json')"},
        {R"({"targets":["low"]})", nullptr,
         "a limits reference needs a reader with a limits table (member 'targets[0]' in "
         "'scene.json')"},
        {R"({"targets":[7]})", &table,
         "expected the name of a limits record for member 'targets[0]' in 'scene.json', got "
         "the number 7"},
        {R"({"weight":1,"wieght":2})", &table,
         "unknown member 'wieght' in 'scene.json': the record declares no field of that name; "
         "correct the name or remove the member"},
    };
    for (const Case& c : cases) {
        try {
            (void)FromJson<Wired>(c.text, ReadOptions{true, "scene.json", c.extension});
            ADD_FAILURE() << "read without error: " << c.text;
        } catch (const JsonError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
