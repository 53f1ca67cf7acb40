#pragma once

// The JSON reader and writer for plain records.
//
// A record is a class with public fields that lists them in a static Describe (see Schema.h).
// The format rules, which the device-policy documents and every other record rely on:
//
// - A record is a JSON object whose members are exactly its declared fields, named as the
//   fields are, in declaration order. Nothing else is written.
// - Integers are JSON numbers, booleans true or false, strings JSON strings, arrays and lists
//   JSON arrays, nested records nested objects. Enumerations are written as their integer
//   values. Floats are written as their shortest decimal text (0.8f as 0.8).
// - Writing is compact: no indentation, no line breaks.
// - Reading starts from a freshly constructed record and overwrites only the members
//   present. An absent member keeps its default; an absent array or list reads as empty; an
//   absent nested record reads as a record with its defaults.
// - Members the record does not declare are ignored (strict reading rejects them); a reader
//   that warns about them asks for their paths through ReadOptions::unknownMembers.
// - A JSON number read into a text field yields its decimal text: 8 reads as "8" (readers
//   of hand-written files turn this off: ReadContext::numbersAsText).
// - Empty text (or only whitespace) reads as nothing. Text that is not JSON, and a present
//   member whose value has the wrong kind or does not fit the field (a string for an integer,
//   2147483648 or 2.5 for an int), raise JsonError naming the file and the member path.
//
// Codec.h and RecordCodec.h hold the rules per type, including the handling of null.

#include <optional>
#include <string>
#include <string_view>

#include "engine/serialization/Codec.h"
#include "engine/serialization/JsonError.h"
#include "engine/serialization/JsonParse.h"
#include "engine/serialization/ReadContext.h"
#include "engine/serialization/Schema.h"
#include "engine/serialization/WriteContext.h"

namespace engine::serial {

/// How FromJson reads: see the fields of ReadContext.
struct ReadOptions {
    bool strict = false;
    /// Named in error messages.
    std::string fileName;
    /// Not owned; may be null.
    ReadExtension* extension = nullptr;
    /// When set, a lenient reading records the members it ignores here. Not owned.
    UnknownMembers* unknownMembers = nullptr;
};

/// One warning per kept path of `unknown`, "<subject>: unknown member 'typo' is ignored;
/// <hint>", and one line with the count of the rest. Nothing when there are none. `subject`
/// names the file: "Simulator settings /data/sim-settings.json".
void LogUnknownMembers(const UnknownMembers& unknown, std::string_view subject,
                       std::string_view hint);

/// Compact text of `value`. A string that is not valid UTF-8 has its bad bytes replaced by
/// U+FFFD, so writing never fails.
std::string DumpJson(const Json& value);

/// The JSON value of `value`, for writers that assemble a larger document.
template <class T>
Json ToJsonValue(const T& value, WriteContext& context) {
    Json out;
    WriteValue(value, out, context);
    return out;
}

/// Compact JSON text of `value` (a record, or any type with a codec).
template <class T>
std::string ToJson(const T& value, WriteContext& context) {
    return DumpJson(ToJsonValue(value, context));
}

template <class T>
std::string ToJson(const T& value) {
    WriteContext context;
    return ToJson(value, context);
}

/// Reads `in` into `out`, overwriting only the members present. For readers that parse a
/// document once and read parts of it into existing objects (the scene loader reads each
/// component this way). Raises JsonError.
template <class T>
void ReadInto(const Json& in, T& out, ReadContext& context) {
    ReadValue(in, out, context);
}

/// Reads `text` into a freshly constructed T. Empty text yields nothing; anything else that
/// does not read raises JsonError.
template <class T>
std::optional<T> FromJson(std::string_view text, const ReadOptions& options = {}) {
    std::optional<Json> document = ParseJson(text, options.fileName);
    if (!document) {
        return std::nullopt;
    }
    ReadContext context;
    context.strict = options.strict;
    context.fileName = options.fileName;
    context.extension = options.extension;
    context.unknownMembers = options.unknownMembers;
    std::optional<T> result(std::in_place);
    ReadInto(*document, *result, context);
    return result;
}

}  // namespace engine::serial
