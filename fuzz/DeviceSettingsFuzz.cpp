// The device-policy document through the reader the start-up uses (all four policy sets) and
// the one of a later document (the all-devices set kept). What reads must write, in either
// shape, and the JSON shape must read back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "adpolicy/DeviceSettingsDocument.h"
#include "engine/serialization/JsonRecord.h"
#include "fuzz/FuzzFolder.h"

namespace {

using adpolicy::DeviceSettings;
using adpolicy::PolicySets;
using engine::serial::JsonError;

[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s:\n%s\n", what, text.c_str());
    std::abort();
}

std::string JsonShape(const DeviceSettings& settings) {
    return engine::serial::ToJson(adpolicy::ToDocument(settings, true));
}

void ReadAndRoundTrip(std::string_view text, PolicySets sets) {
    DeviceSettings current;
    current.allDevicesSettings = std::make_shared<adpolicy::AdsControl>();
    std::optional<DeviceSettings> read;
    try {
        read = adpolicy::ReadDeviceSettings(text, current, sets, "deviceSettingsJson");
    } catch (const JsonError&) {
        return;
    }
    if (!read) {
        return;
    }
    if (sets == PolicySets::KeepAllDevices &&
        read->allDevicesSettings != current.allDevicesSettings) {
        Fail("the kept all-devices set was replaced", std::string(text));
    }
    const std::string written = JsonShape(*read);
    std::optional<DeviceSettings> again;
    try {
        again = adpolicy::ReadDeviceSettings(written, {}, PolicySets::All, "written");
        // The in-memory shape reads too (entry battery thresholds fall back to their default).
        if (!adpolicy::ReadDeviceSettings(adpolicy::WriteDeviceSettings(*read), {}, PolicySets::All,
                                          "in-memory")) {
            Fail("the in-memory shape reads as nothing", written);
        }
    } catch (const JsonError& error) {
        Fail(error.what(), written);
    }
    if (!again || JsonShape(*again) != written) {
        Fail("the JSON shape reads back different", written);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadAndRoundTrip(text, PolicySets::All);
    ReadAndRoundTrip(text, PolicySets::KeepAllDevices);
    return 0;
}
