#include "adpolicy/DeviceEnumerations.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>

namespace adpolicy {
namespace {

constexpr std::array<std::string_view, 2> kDeviceTypeNames = {"Android", "Ios"};

constexpr std::array<std::string_view, 12> kAndroidNames = {
    "Any",         "Android_5_0", "Android_5_1", "Android_6_0", "Android_7_0", "Android_7_1",
    "Android_8_0", "Android_8_1", "Android_9_0", "Android_10",  "Android_11",  "Android_12"};

// Indexed by value; "Any" has none.
constexpr std::array<std::string_view, 12> kAndroidMatchTexts = {"",
                                                                 "Android OS 5.0",
                                                                 "Android OS 5.1",
                                                                 "Android OS 6.0",
                                                                 "Android OS 7.0",
                                                                 "Android OS 7.1",
                                                                 "Android OS 8.0",
                                                                 "Android OS 8.1",
                                                                 "Android OS 9.0",
                                                                 "Android OS 10",
                                                                 "Android OS 11",
                                                                 "Android OS 12"};

constexpr std::array<std::string_view, 7> kIOSNames = {"Any",    "IOS_11", "IOS_12", "IOS_13",
                                                       "IOS_14", "IOS_15", "IOS_16"};

template <std::size_t N>
std::string NameOf(int value, const std::array<std::string_view, N>& names) {
    if (value >= 0 && static_cast<std::size_t>(value) < N) {
        return std::string(names[static_cast<std::size_t>(value)]);
    }
    return std::to_string(value);
}

/// A decimal integer: an optional minus sign and digits, nothing else, within an int.
std::optional<int> ParseDecimal(std::string_view text) {
    int value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

template <class E, std::size_t N>
std::optional<E> ParseEnumerator(std::string_view text,
                                 const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i) {
        if (text == names[i]) {
            return static_cast<E>(i);
        }
    }
    if (const std::optional<int> value = ParseDecimal(text)) {
        return static_cast<E>(*value);
    }
    return std::nullopt;
}

}  // namespace

std::string ToString(DeviceType value) {
    return NameOf(static_cast<int>(value), kDeviceTypeNames);
}

std::string ToString(AndroidOS value) {
    return NameOf(static_cast<int>(value), kAndroidNames);
}

std::string ToString(IOSOS value) {
    return NameOf(static_cast<int>(value), kIOSNames);
}

std::optional<DeviceType> ParseDeviceType(std::string_view text) {
    return ParseEnumerator<DeviceType>(text, kDeviceTypeNames);
}

std::optional<AndroidOS> ParseAndroidOS(std::string_view text) {
    return ParseEnumerator<AndroidOS>(text, kAndroidNames);
}

std::optional<IOSOS> ParseIOSOS(std::string_view text) {
    return ParseEnumerator<IOSOS>(text, kIOSNames);
}

std::string AndroidMatchText(AndroidOS value) {
    const int index = static_cast<int>(value);
    if (index >= 1 && static_cast<std::size_t>(index) < kAndroidMatchTexts.size()) {
        return std::string(kAndroidMatchTexts[static_cast<std::size_t>(index)]);
    }
    return {};
}

std::string IOSMatchText(IOSOS value, bool iPad) {
    const int index = static_cast<int>(value);
    if (index < 1 || index > 6) {
        return {};
    }
    // IOS_11 is 1, so the version number is the value plus ten.
    return (iPad ? "iPadOS " : "IOS ") + std::to_string(index + 10);
}

}  // namespace adpolicy
