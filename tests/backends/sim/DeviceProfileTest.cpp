/*
 * Tests reading a simulated phone's description from JSON and answering device queries from it.
 * DeviceProfile::Read turns text into a profile, ProfileDeviceInfo answers from that profile, and
 * NetworkSwitchDeviceInfo wraps a device and overrides its reachability. Problems come in two
 * grades: an unknown member or an out-of-range value is logged as a warning and the defaults stay,
 * while broken JSON or a value of the wrong type makes Load return nothing and fill in an error
 * string.
 */
#include "backends/sim/DeviceProfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "backends/sim/NetworkSwitchDeviceInfo.h"
#include "backends/sim/ProfileDeviceInfo.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using platform::NetworkReachability;
using platform::ScreenOrientation;
using platform::sim::DeviceProfile;

// Keeps the warnings in logged order and drops the other log types, so a test can count them
// exactly.
std::vector<std::string> Warnings(const testing_support::LogCapture& log) {
    std::vector<std::string> warnings;
    for (const auto& line : log.Lines()) {
        if (line.type == engine::LogType::Warning) {
            warnings.push_back(line.text);
        }
    }
    return warnings;
}

TEST(DeviceProfileTest, AProfileIsWhatTheDeviceAnswers) {
    testing_support::LogCapture log;
    const DeviceProfile profile = DeviceProfile::Read(
        R"js({"operatingSystem": "Android OS 8.0.0 / API-26 (OPR6.170623.013/x)",
            "deviceModel": "OPPO CPH1853", "systemMemoryMb": 2048, "graphicsMemoryMb": 512,
            "batteryLevel": 0.15, "screenWidth": 1280, "screenHeight": 720,
            "orientation": "LandscapeLeft", "reachability": "ReachableViaCarrierDataNetwork",
            "installedPackages": ["com.android.vending"], "appVersion": "2.3.1"})js",
        "phone.json");
    // A profile with only known members and usable values logs nothing.
    EXPECT_TRUE(log.Lines().empty());
    platform::sim::ProfileDeviceInfo device(profile);
    EXPECT_EQ(device.OperatingSystem(), "Android OS 8.0.0 / API-26 (OPR6.170623.013/x)");
    EXPECT_EQ(device.DeviceModel(), "OPPO CPH1853");
    EXPECT_EQ(device.SystemMemorySizeMb(), 2048);
    EXPECT_EQ(device.GraphicsMemorySizeMb(), 512);
    EXPECT_FLOAT_EQ(device.BatteryLevel(), 0.15f);
    EXPECT_EQ(device.ScreenWidth(), 1280);
    EXPECT_EQ(device.ScreenHeight(), 720);
    EXPECT_EQ(device.Orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(device.InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(device.AppVersion(), "2.3.1");
    EXPECT_EQ(device.ProductName(), "webgrab");
    EXPECT_EQ(profile.installedPackages, std::vector<std::string>{"com.android.vending"});
    // The timeout is state of the device object: the JSON above has no member for it, and what is
    // set is read back.
    device.SetScreenSleepTimeout(platform::DeviceInfo::kNeverSleep);
    EXPECT_EQ(device.ScreenSleepTimeout(), platform::DeviceInfo::kNeverSleep);

    // The network switch takes the route away and gives it back; the rest stays the phone's.
    platform::sim::NetworkSwitchDeviceInfo network(device);
    network.SetOffline(true);
    EXPECT_EQ(network.InternetReachability(), NetworkReachability::NotReachable);
    EXPECT_EQ(network.DeviceModel(), "OPPO CPH1853");
    EXPECT_EQ(network.SystemMemorySizeMb(), 2048);
    // Going online must bring back the carrier route from the profile, so the switch may not lose
    // the phone's own answer while it is offline.
    network.SetOffline(false);
    EXPECT_EQ(network.InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);

    // Members left out keep the mid-range default phone; no app version is the build's.
    const DeviceProfile sparse = DeviceProfile::Read(R"({"batteryLevel": -1})", "sparse.json");
    platform::sim::ProfileDeviceInfo defaults(sparse);
    EXPECT_EQ(defaults.SystemMemorySizeMb(), DeviceProfile{}.systemMemoryMb);
    EXPECT_EQ(defaults.OperatingSystem(), DeviceProfile{}.operatingSystem);
    EXPECT_FLOAT_EQ(defaults.BatteryLevel(), -1.0f);
    // The version changes from build to build, so only its shape of three numbers is checked.
    EXPECT_TRUE(std::regex_match(defaults.AppVersion(), std::regex(R"(\d+\.\d+\.\d+)")))
        << defaults.AppVersion();
    // The list is optional, which keeps "not stated" distinct from an empty list of packages.
    EXPECT_FALSE(sparse.installedPackages.has_value());
}

TEST(DeviceProfileTest, UnknownMembersAndBadValuesAreWarningsThatKeepTheDefaults) {
    testing_support::LogCapture log;
    // Only deviceModel and graphicsMemoryMb are good here. The memory of -1 is a whole number
    // outside its range, and -1e300 is a finite double that no float can hold.
    const DeviceProfile profile = DeviceProfile::Read(
        R"({"deviceModel": "X", "systemMemory": 4096, "systemMemoryMb": -1,
            "graphicsMemoryMb": 300, "batteryLevel": -1e300, "screenWidth": 0,
            "orientation": "Sideways", "reachability": "Wifi"})",
        "typo.json");
    const DeviceProfile defaults;
    EXPECT_EQ(profile.deviceModel, "X");
    EXPECT_EQ(profile.graphicsMemoryMb, 300);
    EXPECT_EQ(profile.systemMemoryMb, defaults.systemMemoryMb);
    EXPECT_EQ(profile.batteryLevel, defaults.batteryLevel);
    EXPECT_EQ(profile.screenWidth, defaults.screenWidth);
    EXPECT_EQ(profile.orientationAnswer, defaults.orientationAnswer);
    EXPECT_EQ(profile.reachabilityAnswer, defaults.reachabilityAnswer);
    const std::vector<std::string> warnings = Warnings(log);
    // One warning each for systemMemory, systemMemoryMb, batteryLevel, screenWidth, orientation
    // and reachability. The exact count also catches a needless warning about one of the two good
    // members.
    ASSERT_EQ(warnings.size(), 6u);
    std::string all;
    for (const std::string& warning : warnings) {
        // With position 0, rfind can match only at the start, so this is a prefix test.
        EXPECT_EQ(warning.rfind("Device profile typo.json: ", 0), 0u) << warning;
        all += warning + "\n";
    }
    for (const char* part : {"unknown member 'systemMemory' is ignored; the members are "
                             "operatingSystem, deviceModel, systemMemoryMb",
                             "'systemMemoryMb' must be megabytes, 0 or more",
                             "'batteryLevel' must be a fraction from 0 to 1",
                             "'screenWidth' must be pixels, more than 0",
                             "'orientation' must be one of Unknown, Portrait",
                             "'reachability' must be one of NotReachable"}) {
        EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
    }
}

TEST(DeviceProfileTest, AFileThatCannotBeReadIsAnErrorNamingIt) {
    test::TempFolder folder;
    // Covers broken JSON, a root that is not an object, and values of the wrong type. 4294967296
    // is 2^32, one past what 32 bits hold, and fails the whole file, where the -1 above only drew
    // a warning. The explicit length 4 keeps the bytes after the leading zero, which would
    // otherwise end the string.
    const std::vector<std::string> contents = {
        "",
        "{\"deviceModel\": ",
        "[\"Android\"]",
        R"({"systemMemoryMb": "2 GB"})",
        R"({"systemMemoryMb": 4294967296})",
        R"({"batteryLevel": "full"})",
        R"({"installedPackages": "com.android.vending"})",
        std::string("\x00\x01\xfe{", 4),
        std::string(1000, '{'),
    };
    for (const std::string& text : contents) {
        // The trace is cut to 40 bytes because one text is 1000 characters long, and PrintToString
        // escapes the unprintable bytes.
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
        const auto file = folder / "bad.json";
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before Load opens it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        std::string error;
        EXPECT_FALSE(DeviceProfile::Load(file, error).has_value());
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(DeviceProfile::Load(folder / "missing.json", error).has_value());
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
    // A folder does exist, so this case would get past a mere check for existence.
    EXPECT_FALSE(DeviceProfile::Load(folder.Path(), error).has_value());
}

}  // namespace
