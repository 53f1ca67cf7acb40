// The low-end model list reader, and the case-blind model match over what it read. What reads
// must write and read back to the same list, through either list record.

#include <algorithm>
#include <cctype>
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

// An input that parses as a device list is written and read back, and any difference between the
// two written texts aborts the run. The entries first read are then lowercased and searched for
// inside one fixed model name, so odd bytes from the input reach the matching as well.
std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<adpolicy::LowEndDevices> read;
    try {
        read = adpolicy::ReadLowEndDevices(text, "low-end device list");
    } catch (const engine::serial::JsonError&) {
        return 0;
    }
    if (!read) {
        return 0;
    }
    const std::string written = adpolicy::WriteLowEndDevices(*read);
    std::optional<adpolicy::LowEndDevicesRoot> again;
    try {
        again = engine::serial::FromJson<adpolicy::LowEndDevicesRoot>(written);
    } catch (const engine::serial::JsonError& error) {
        std::fprintf(stderr, "written list does not read back: %s\n%s\n", error.what(),
                     written.c_str());
        std::abort();
    }
    // The list came back as the other record type, so the text must not depend on which record it
    // is written from.
    if (!again || adpolicy::WriteLowEndDevices(*again) != written) {
        std::fprintf(stderr, "written list reads back different:\n%s\n", written.c_str());
        std::abort();
    }
    const std::string model = Lower("OPPO CPH1853 (Global)");
    std::size_t matches = 0;
    for (const std::string& entry : read->Devices) {
        // An entry matches as a substring: "CPH1853" becomes "cph1853" and is found in "oppo
        // cph1853 (global)". An empty entry matches too.
        matches += model.find(Lower(entry)) != std::string::npos ? 1 : 0;
    }
    (void)matches;
    return 0;
}
