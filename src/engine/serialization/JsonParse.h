#pragma once

// The one way this system turns outside text into a JSON value.
//
// Every reader of a file or a downloaded document (scenes, templates, materials, settings,
// policies, remote values, device profiles) parses through ParseJson, which is safe on any
// bytes:
//
// - Nesting is limited while parsing: an array or object deeper than kMaxJsonDepth is
//   rejected with a JsonError before anything is built, so a hostile document never exhausts
//   the stack, neither here nor in code that walks the value later.
// - Time and memory are linear in the size of the text, however many members an object has.
//   Of two members with the same name the later value is kept, at the place of the first.
// - An error message names the file and the position and quotes at most a short, escaped
//   excerpt of the text (see Excerpt in JsonError.h), never an unbounded piece of it.
//
// A reader then walks the value with the codecs (FromJson / ReadInto in JsonRecord.h), which
// name the file and the member path of a value of the wrong kind. A reader of a settings file
// passes ReadOptions::unknownMembers to hear of the members no field declares and warns about
// each (LogUnknownMembers).
//
// Nothing else parses JSON text that comes from outside the process.

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/serialization/ReadContext.h"

namespace engine::serial {

/// The deepest nesting of arrays and objects a document may have. No document of this system
/// nests a tenth as deep.
inline constexpr std::size_t kMaxJsonDepth = 256;

/// Parses `text`. Empty text, or only whitespace, yields nothing. Raises JsonError naming
/// `fileName` (and the position) for text that is not JSON and for a document nested deeper
/// than kMaxJsonDepth. Never raises anything else but std::bad_alloc.
std::optional<Json> ParseJson(std::string_view text, std::string_view fileName = {});

}  // namespace engine::serial
