#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/serialization/ReadContext.h"
#include "engine/serialization/WriteContext.h"

// How one C++ type is written to and read from a JSON value.
//
// Codec<T> is the customisation point: a specialisation provides
//
//     static void Write(const T& value, Json& out, WriteContext& context);
//     static void Read(const Json& in, T& out, ReadContext& context);
//
// and, when an absent member must change the field, also
//
//     static void ReadAbsent(T& out, ReadContext& context);
//
// Read receives the value of a member that is present; it reports a value of the wrong kind
// through context.FailExpected and never lets a conversion go out of range. Read writes into
// `out` where it lives (elements of arrays included), so a codec may remember the address
// for the rest of the reading.
//
// Provided here: bool; the integer types (range-checked); float and double; std::string;
// enumerations with a fixed underlying type (as their integer values); std::vector, std::list,
// std::optional and std::shared_ptr of any type with a codec. Records (types with a static
// Describe) get theirs from RecordCodec.h, which Schema.h includes.

namespace engine::serial {

template <class>
inline constexpr bool kNoCodec = false;

template <class T, class Enable = void>
struct Codec {
    static_assert(kNoCodec<T>,
                  "engine::serial has no codec for this type: give the record a "
                  "`static void Describe(engine::serial::Schema<T>&)`, or specialise "
                  "engine::serial::Codec for it");
};

/// Writes `value` into `out` through its codec.
template <class T>
void WriteValue(const T& value, Json& out, WriteContext& context) {
    Codec<T>::Write(value, out, context);
}

/// Reads the present value `in` into `out` through its codec.
template <class T>
void ReadValue(const Json& in, T& out, ReadContext& context) {
    Codec<T>::Read(in, out, context);
}

/// Applies the codec's rule for an absent member; most codecs leave the field as it is.
template <class T>
void ReadAbsentValue(T& out, ReadContext& context) {
    if constexpr (requires { Codec<T>::ReadAbsent(out, context); }) {
        Codec<T>::ReadAbsent(out, context);
    }
}

namespace detail {

/// "an integer from -2147483648 to 2147483647".
std::string IntegerRangeText(std::intmax_t lowest, std::uintmax_t highest);

/// The double nearest to the shortest decimal text that reads back as `value`, so that a
/// float 0.8f is written as 0.8 and not as 0.800000011920929.
double ShortestDecimal(float value);

/// Reads an integer of type T, rejecting what T cannot hold instead of converting it.
/// A real with an integral value (8.0, 1e3) is accepted; a fractional one (2.5) is an error
/// rather than a silent truncation.
template <class T>
T ReadInteger(const Json& in, ReadContext& context) {
    using Limits = std::numeric_limits<T>;
    switch (in.type()) {
        case Json::value_t::number_integer: {
            const auto value = in.get<Json::number_integer_t>();
            if (std::in_range<T>(value)) {
                return static_cast<T>(value);
            }
            break;
        }
        case Json::value_t::number_unsigned: {
            const auto value = in.get<Json::number_unsigned_t>();
            if (std::in_range<T>(value)) {
                return static_cast<T>(value);
            }
            break;
        }
        case Json::value_t::number_float: {
            const double value = in.get<double>();
            // NaN and the infinities fail here too: trunc leaves NaN unequal and the
            // infinities fail the range test below.
            if (std::trunc(value) != value) {
                context.FailExpected("an integer", in);
            }
            // 2^digits is exact in a double, unlike max(), which rounds up for 64 bits.
            const double bound = std::ldexp(1.0, Limits::digits);
            const double lowest = Limits::is_signed ? -bound : 0.0;
            if (value >= lowest && value < bound) {
                return static_cast<T>(value);
            }
            break;
        }
        default:
            context.FailExpected("an integer", in);
    }
    context.FailExpected(IntegerRangeText(static_cast<std::intmax_t>(Limits::lowest()),
                                          static_cast<std::uintmax_t>(Limits::max())),
                         in);
}

template <class T>
concept CodecInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
    !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
    !std::is_same_v<T, char32_t>;

/// An enumeration can hold every value of its underlying type only when that type is fixed;
/// converting another integer to any other enumeration is undefined.
template <class T>
concept FixedEnum = std::is_enum_v<T> && requires {
    T{std::underlying_type_t<T>{}};
};

}  // namespace detail

template <>
struct Codec<bool> {
    static void Write(const bool& value, Json& out, WriteContext&) { out = value; }
    static void Read(const Json& in, bool& out, ReadContext& context) {
        if (!in.is_boolean()) {
            context.FailExpected("true or false", in);
        }
        out = in.get<bool>();
    }
};

template <detail::CodecInteger T>
struct Codec<T> {
    static void Write(const T& value, Json& out, WriteContext&) {
        if constexpr (std::is_signed_v<T>) {
            out = static_cast<Json::number_integer_t>(value);
        } else {
            out = static_cast<Json::number_unsigned_t>(value);
        }
    }
    static void Read(const Json& in, T& out, ReadContext& context) {
        out = detail::ReadInteger<T>(in, context);
    }
};

/// JSON has no infinities or NaN: a non-finite value is written as null, and null reads back
/// as NaN. A number beyond the range of a float is an error, not an infinity.
template <class T>
requires std::is_same_v<T, float> || std::is_same_v<T, double>
struct Codec<T> {
    static void Write(const T& value, Json& out, WriteContext&) {
        if (!std::isfinite(value)) {
            out = nullptr;
        } else if constexpr (std::is_same_v<T, float>) {
            out = detail::ShortestDecimal(value);
        } else {
            out = value;
        }
    }
    static void Read(const Json& in, T& out, ReadContext& context) {
        if (in.is_null()) {
            out = std::numeric_limits<T>::quiet_NaN();
            return;
        }
        if (!in.is_number()) {
            context.FailExpected("a number", in);
        }
        const double value = in.get<double>();
        if constexpr (std::is_same_v<T, float>) {
            constexpr float kMax = std::numeric_limits<float>::max();
            // Halfway between the largest float and the next power of two: from here on a
            // double no longer rounds to a finite float. Below it, a value just above kMax
            // (the largest float written as its shortest text) rounds to kMax.
            const double overflow = static_cast<double>(kMax) + std::ldexp(1.0, 103);
            const double magnitude = std::fabs(value);
            if (magnitude >= overflow) {
                context.FailExpected("a number within the range of a float (about 3.4e38)", in);
            }
            if (magnitude > static_cast<double>(kMax)) {
                out = value > 0 ? kMax : -kMax;
            } else {
                out = static_cast<float>(value);
            }
        } else {
            out = value;
        }
    }
};

/// A JSON number read into a text field yields its decimal text, 8 reads as "8" and 2.5 as
/// "2.5", unless the context asks for text only (ReadContext::numbersAsText).
template <>
struct Codec<std::string> {
    static void Write(const std::string& value, Json& out, WriteContext&) { out = value; }
    static void Read(const Json& in, std::string& out, ReadContext& context) {
        if (in.is_string()) {
            out = in.get_ref<const std::string&>();
        } else if (in.is_number() && context.numbersAsText) {
            out = in.dump();
        } else {
            context.FailExpected("a string", in);
        }
    }
};

/// Written and read as the integer value; a value that names no enumerator is kept as it is.
template <class T>
requires std::is_enum_v<T>
struct Codec<T> {
    static_assert(detail::FixedEnum<T>,
                  "give the enumeration a fixed underlying type (`enum class E : int`) so "
                  "that every value read from a document is valid");
    using Underlying = std::underlying_type_t<T>;

    static void Write(const T& value, Json& out, WriteContext& context) {
        WriteValue(static_cast<Underlying>(value), out, context);
    }
    static void Read(const Json& in, T& out, ReadContext& context) {
        out = static_cast<T>(detail::ReadInteger<Underlying>(in, context));
    }
};

namespace detail {

/// Arrays and lists: written as JSON arrays; an absent member or null reads as empty; the
/// elements are read in place, each from a freshly constructed value.
template <class Sequence>
struct SequenceCodec {
    using Element = typename Sequence::value_type;

    static void Write(const Sequence& values, Json& out, WriteContext& context) {
        out = Json::array();
        for (const auto& value : values) {
            Json item;
            WriteValue<Element>(value, item, context);
            out.push_back(std::move(item));
        }
    }
    static void ReadAbsent(Sequence& out, ReadContext&) { out.clear(); }
    static void Read(const Json& in, Sequence& out, ReadContext& context) {
        out.clear();
        if (in.is_null()) {
            return;
        }
        if (!in.is_array()) {
            context.FailExpected("an array", in);
        }
        // Reserving keeps the addresses of elements already read stable while later ones are
        // added; codecs may hold them for the rest of the reading.
        if constexpr (requires { out.reserve(in.size()); }) {
            out.reserve(in.size());
        }
        std::size_t index = 0;
        for (const Json& item : in) {
            ReadContext::IndexScope scope(context, index++);
            if constexpr (std::is_same_v<Element, bool>) {
                // std::vector<bool> has no element to read into.
                bool value = false;
                ReadValue(item, value, context);
                out.push_back(value);
            } else {
                ReadValue(item, out.emplace_back(), context);
            }
        }
    }
};

}  // namespace detail

template <class T, class Allocator>
struct Codec<std::vector<T, Allocator>> : detail::SequenceCodec<std::vector<T, Allocator>> {};

template <class T, class Allocator>
struct Codec<std::list<T, Allocator>> : detail::SequenceCodec<std::list<T, Allocator>> {};

/// Empty is written as null and null reads as empty; an absent member keeps the field.
template <class T>
struct Codec<std::optional<T>> {
    static void Write(const std::optional<T>& value, Json& out, WriteContext& context) {
        if (value) {
            WriteValue(*value, out, context);
        } else {
            out = nullptr;
        }
    }
    static void Read(const Json& in, std::optional<T>& out, ReadContext& context) {
        if (in.is_null()) {
            out.reset();
            return;
        }
        ReadValue(in, out.emplace(), context);
    }
};

/// A value held by reference, as records hold the nested records they share after a
/// conversion. Writing follows the reference, so a record reached along two paths is written
/// twice and reads back as two independent copies. An unset reference is written as a
/// freshly constructed value (for a record, an object of its defaults), which reads back the
/// same. Reading makes a new value and never writes into one that others may share; an absent
/// member or null gives an unset reference a freshly constructed value and keeps a set one.
template <class T>
struct Codec<std::shared_ptr<T>> {
    static void Write(const std::shared_ptr<T>& value, Json& out, WriteContext& context) {
        if (value) {
            WriteValue<T>(*value, out, context);
        } else {
            WriteValue<T>(T{}, out, context);
        }
    }
    static void ReadAbsent(std::shared_ptr<T>& out, ReadContext&) {
        if (!out) {
            out = std::make_shared<T>();
        }
    }
    static void Read(const Json& in, std::shared_ptr<T>& out, ReadContext& context) {
        if (in.is_null()) {
            ReadAbsent(out, context);
            return;
        }
        auto fresh = std::make_shared<T>();
        ReadValue(in, *fresh, context);
        out = std::move(fresh);
    }
};

}  // namespace engine::serial
