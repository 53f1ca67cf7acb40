/*
 * Turns the JSON text of an emulated phone's profile into a DeviceProfile with its values in
 * range. Load reads the file and turns a JsonError from Read into an error text; Read parses,
 * fills a default profile through the members Describe lists, then runs Validate. A document of
 * the wrong shape ends the reading, while a bad value or an unknown member costs a warning. The
 * parsed enumerators match their names only once Validate has run.
 */
#include "backends/sim/DeviceProfile.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "backends/sim/EnumNames.h"
#include "engine/Log.h"
#include "engine/serialization/JsonRecord.h"

namespace platform::sim {
namespace {

// Serves both as the set of names ParseName accepts and as the list in the warning, so an
// enumerator left out here is refused in a profile.
constexpr ScreenOrientation kOrientations[] = {
    ScreenOrientation::Unknown,
    ScreenOrientation::Portrait,
    ScreenOrientation::PortraitUpsideDown,
    ScreenOrientation::LandscapeLeft,
    ScreenOrientation::LandscapeRight,
};

constexpr NetworkReachability kReachabilities[] = {
    NetworkReachability::NotReachable,
    NetworkReachability::ReachableViaCarrierDataNetwork,
    NetworkReachability::ReachableViaLocalAreaNetwork,
};

std::string Subject(const std::string& fileName) {
    return "Device profile " + fileName;
}

// Resets only the member it is given; a caller whose member has a parsed counterpart resets that
// one itself.
template <class T>
void Replace(T& value, const T& fallback, const std::string& fileName, const char* member,
             const std::string& takes) {
    engine::Log::Warning(Subject(fileName) + ": '" + member + "' must be " + takes +
                         "; using the default");
    value = fallback;
}

}  // namespace

// Read also lists these names when it meets an unknown member. The two parsed answers are left
// out, so a profile can set them only through their names.
void DeviceProfile::Describe(engine::serial::Schema<DeviceProfile>& s) {
    s.Field("operatingSystem", &DeviceProfile::operatingSystem);
    s.Field("deviceModel", &DeviceProfile::deviceModel);
    s.Field("systemMemoryMb", &DeviceProfile::systemMemoryMb);
    s.Field("graphicsMemoryMb", &DeviceProfile::graphicsMemoryMb);
    s.Field("batteryLevel", &DeviceProfile::batteryLevel);
    s.Field("screenWidth", &DeviceProfile::screenWidth);
    s.Field("screenHeight", &DeviceProfile::screenHeight);
    s.Field("orientation", &DeviceProfile::orientation);
    s.Field("reachability", &DeviceProfile::reachability);
    s.Field("installedPackages", &DeviceProfile::installedPackages);
    s.Field("appVersion", &DeviceProfile::appVersion);
}

void DeviceProfile::Validate(const std::string& fileName) {
    // The fallbacks come from a fresh object, so they follow the initialisers in the struct.
    const DeviceProfile defaults;
    if (systemMemoryMb < 0) {
        Replace(systemMemoryMb, defaults.systemMemoryMb, fileName, "systemMemoryMb",
                "megabytes, 0 or more");
    }
    if (graphicsMemoryMb < 0) {
        Replace(graphicsMemoryMb, defaults.graphicsMemoryMb, fileName, "graphicsMemoryMb",
                "megabytes, 0 or more");
    }
    // NOTE: the level reaches the game as a float; the range keeps the conversion defined.
    if (!std::isfinite(batteryLevel) || batteryLevel > 1.0 || batteryLevel < -1.0) {
        // 1.5 becomes 0.8, and so does NaN, which the two range comparisons alone would let
        // through; -0.5 stays as written.
        Replace(batteryLevel, defaults.batteryLevel, fileName, "batteryLevel",
                "a fraction from 0 to 1 (or from -1 to 0: the device cannot tell)");
    }
    if (screenWidth <= 0) {
        Replace(screenWidth, defaults.screenWidth, fileName, "screenWidth", "pixels, more than 0");
    }
    if (screenHeight <= 0) {
        Replace(screenHeight, defaults.screenHeight, fileName, "screenHeight",
                "pixels, more than 0");
    }
    if (!ParseName(orientation, kOrientations, orientationAnswer)) {
        Replace(orientation, defaults.orientation, fileName, "orientation",
                "one of " + Names(kOrientations));
        // ParseName leaves its output alone when it fails, so the answer is reset along with the
        // name; otherwise a repeated Validate could keep an earlier answer beside the default
        // name.
        orientationAnswer = defaults.orientationAnswer;
    }
    if (!ParseName(reachability, kReachabilities, reachabilityAnswer)) {
        Replace(reachability, defaults.reachability, fileName, "reachability",
                "one of " + Names(kReachabilities));
        reachabilityAnswer = defaults.reachabilityAnswer;
    }
}

DeviceProfile DeviceProfile::Read(std::string_view text, const std::string& fileName) {
    using engine::serial::JsonError;
    const std::optional<engine::serial::Json> document = engine::serial::ParseJson(text, fileName);
    if (!document) {
        throw JsonError("the device profile '" + fileName +
                            "' is empty: write a JSON object of the phone's figures",
                        fileName, "");
    }
    if (!document->is_object()) {
        throw JsonError("the device profile '" + fileName +
                            "' must hold a JSON object of the phone's figures, not " +
                            std::string(document->type_name()),
                        fileName, "");
    }
    // ReadInto fills this through the pointer in the context, so it has to outlive that call.
    engine::serial::UnknownMembers unknown;
    engine::serial::ReadContext context;
    context.fileName = fileName;
    context.unknownMembers = &unknown;
    // A number for a text member ("deviceModel": 5) is a slip in the profile, not a name.
    context.numbersAsText = false;
    DeviceProfile profile;
    engine::serial::ReadInto(*document, profile, context);
    if (unknown.count > 0) {
        std::string keys;
        for (const auto& field : engine::serial::SchemaOf<DeviceProfile>().Fields()) {
            keys += (keys.empty() ? "" : ", ") + field->Name();
        }
        engine::serial::LogUnknownMembers(unknown, Subject(fileName), "the members are " + keys);
    }
    profile.Validate(fileName);
    return profile;
}

std::optional<DeviceProfile> DeviceProfile::Load(const std::filesystem::path& file,
                                                 std::string& error) {
    const std::string fileName = file.string();
    std::error_code ec;
    // With `ec` passed, a failed status query gives false instead of throwing, so a missing path,
    // a directory and an unreachable file all end in this message.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "the device profile " + fileName + " does not exist or is not a file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "the device profile " + fileName + " cannot be read";
        return std::nullopt;
    }
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only JsonError becomes an error text; an exception of another type passes on to the caller.
    try {
        return Read(text, fileName);
    } catch (const engine::serial::JsonError& e) {
        error = std::string(e.what()) + "; fix the profile";
        return std::nullopt;
    }
}

}  // namespace platform::sim
