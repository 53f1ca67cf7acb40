#pragma once

#include <optional>
#include <string>
#include <string_view>

// The enumerations of the device-policy document. Each enumerator's name is the text the
// document carries for it; the OS versions also have a match text, which the device
// classification looks for in the operating-system description the device reports.

namespace adpolicy {

/// The platform whose device list the classification evaluates.
enum class DeviceType : int {
    Android = 0,
    Ios = 1,
};

/// An Android version a device entry is for; Any makes the entry a fallback entry.
enum class AndroidOS : int {
    Any = 0,
    Android_5_0 = 1,
    Android_5_1 = 2,
    Android_6_0 = 3,
    Android_7_0 = 4,
    Android_7_1 = 5,
    Android_8_0 = 6,
    Android_8_1 = 7,
    Android_9_0 = 8,
    Android_10 = 9,
    Android_11 = 10,
    Android_12 = 11,
};

/// An iOS version a device entry is for; Any makes the entry a fallback entry.
enum class IOSOS : int {
    Any = 0,
    IOS_11 = 1,
    IOS_12 = 2,
    IOS_13 = 3,
    IOS_14 = 4,
    IOS_15 = 5,
    IOS_16 = 6,
};

/// The enumerator's name ("Android", "Android_10", "IOS_15"); a value that names no
/// enumerator is written as its decimal digits ("42").
std::string ToString(DeviceType value);
std::string ToString(AndroidOS value);
std::string ToString(IOSOS value);

/// The value of `text`: an enumerator name, matched exactly (letter case included), or a
/// decimal integer that fits an int, taken as the value even when no enumerator has it.
/// Nothing for any other text, the empty text included.
std::optional<DeviceType> ParseDeviceType(std::string_view text);
std::optional<AndroidOS> ParseAndroidOS(std::string_view text);
std::optional<IOSOS> ParseIOSOS(std::string_view text);

/// What the operating-system description of a device on this version contains:
/// "Android OS 5.0" ... "Android OS 12"; empty for Any and for values outside 1 to 11.
std::string AndroidMatchText(AndroidOS value);

/// "IOS 11" ... "IOS 16", or with `iPad` "iPadOS 11" ... "iPadOS 16"; empty for Any and for
/// values outside 1 to 6.
std::string IOSMatchText(IOSOS value, bool iPad);

}  // namespace adpolicy
