#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serialization/JsonFwd.h"
#include "platform/DeviceInfo.h"

namespace platform::sim {

/// A phone the desktop emulates (--device): what its DeviceInfo answers, read from a profile
/// file. Every member is optional; one left out keeps the default, a mid-range Android phone:
///
///   "operatingSystem"    "Android OS 12 / API-31 (SP1A.210812.016/A525FXXU4CVJB)"  as the
///                        engine reports it ("iOS 17.2" on an iPhone)
///   "deviceModel"        "samsung SM-A525F"
///   "systemMemoryMb"     6144     megabytes of system memory, 0 or more
///   "graphicsMemoryMb"   1536     megabytes of graphics memory, 0 or more
///   "batteryLevel"       0.8      the charge as a fraction from 0 to 1; a negative level
///                                 (down to -1) means the device cannot tell
///   "screenWidth"        1080     pixels, more than 0
///   "screenHeight"       2400     pixels, more than 0
///   "orientation"        "Portrait"  Unknown, Portrait, PortraitUpsideDown, LandscapeLeft or
///                                 LandscapeRight
///   "reachability"       "ReachableViaLocalAreaNetwork"  NotReachable,
///                                 ReachableViaCarrierDataNetwork or
///                                 ReachableViaLocalAreaNetwork
///   "installedPackages"  (none)   the identifiers of the Android packages installed; left
///                                 out, the simulator settings' list holds
///   "appVersion"         ""       the app's version on the phone; empty: the build's
struct DeviceProfile {
    std::string operatingSystem = "Android OS 12 / API-31 (SP1A.210812.016/A525FXXU4CVJB)";
    std::string deviceModel = "samsung SM-A525F";
    int systemMemoryMb = 6144;
    int graphicsMemoryMb = 1536;
    double batteryLevel = 0.8;
    int screenWidth = 1080;
    int screenHeight = 2400;
    std::string orientation = "Portrait";
    std::string reachability = "ReachableViaLocalAreaNetwork";
    std::optional<std::vector<std::string>> installedPackages;
    std::string appVersion;

    /// The parsed names; set by Validate.
    ScreenOrientation orientationAnswer = ScreenOrientation::Portrait;
    NetworkReachability reachabilityAnswer = NetworkReachability::ReachableViaLocalAreaNetwork;

    static void Describe(engine::serial::Schema<DeviceProfile>& s);

    /// Checks the values, replacing a bad one by its default with a warning that names the
    /// member and `fileName`, and parses the names.
    void Validate(const std::string& fileName);

    /// Reads `text`, the contents of `fileName`: unknown members and bad values are warnings
    /// (the member keeps its default). Raises engine::serial::JsonError naming the file for an
    /// empty text, text that is not JSON, a document that is not an object and a member of the
    /// wrong kind. Safe on any bytes.
    static DeviceProfile Read(std::string_view text, const std::string& fileName);

    /// The profile in `file`; none, with `error` set to what is wrong and how to fix it, when
    /// the file cannot be read or Read raises.
    static std::optional<DeviceProfile> Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace platform::sim
