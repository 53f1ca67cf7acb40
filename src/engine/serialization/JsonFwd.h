#pragma once

// The names of the JSON layer that declarations need, without the JSON library itself: headers
// of component types, of platform interfaces and of records (whose Describe is defined in their
// .cpp file) include this, and only the files that read or write JSON include the library
// (through ReadContext.h, Schema.h, Codec.h or JsonRecord.h).

#include <nlohmann/json_fwd.hpp>

namespace engine::serial {

/// The JSON value type of the reader and writer: objects keep their members in insertion
/// order, which is what gives written records their declaration order.
using Json = nlohmann::ordered_json;

class ReadContext;
struct WriteContext;

/// A record type's fields; see Schema.h.
template <class T>
class Schema;

}  // namespace engine::serial
