#include "engine/serialization/Codec.h"

#include <charconv>

namespace engine::serial::detail {

std::string IntegerRangeText(std::intmax_t lowest, std::uintmax_t highest) {
    return "an integer from " + std::to_string(lowest) + " to " + std::to_string(highest);
}

double ShortestDecimal(float value) {
    // The shortest decimal of a float has at most 9 significant digits; a double holds every
    // such text closely enough that it reads back as the same float.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double result = value;
    std::from_chars(text, written.ptr, result);
    return result;
}

}  // namespace engine::serial::detail
