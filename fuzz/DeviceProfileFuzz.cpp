// The device profile file (--device) through its loader and the check of its values.

#include <cstddef>
#include <cstdint>
#include <string>

#include "backends/sim/DeviceProfile.h"
#include "backends/sim/ProfileDeviceInfo.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
    const auto file = folder.Write("phone.json", data, size);
    std::string error;
    if (auto profile = platform::sim::DeviceProfile::Load(file, error)) {
        // Every answer of a profile that loaded is one the game can use.
        const platform::sim::ProfileDeviceInfo device(*profile);
        if (device.SystemMemorySizeMb() < 0 || device.GraphicsMemorySizeMb() < 0 ||
            device.ScreenWidth() <= 0 || device.ScreenHeight() <= 0 ||
            !(device.BatteryLevel() <= 1.0f) || device.AppVersion().empty()) {
            __builtin_trap();
        }
    } else if (error.find(file.string()) == std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
