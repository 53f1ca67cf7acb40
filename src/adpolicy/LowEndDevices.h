#pragma once

#include <string>
#include <vector>

#include "engine/serialization/JsonFwd.h"

// Lists of device models treated as low-end. Both are written and read as {"Devices": [...]},
// so either reads the other's document. Each text is a model name or a part of one.

namespace adpolicy {

/// The list DeviceSettingsManager::ApplyDeviceModelSettings reads; it starts with the default
/// models.
struct LowEndDevices {
    std::vector<std::string> Devices = {"Vivo 2007", "OPPO CPH1853"};

    static void Describe(engine::serial::Schema<LowEndDevices>& s);
};

/// The list configured on AdsSettings; it starts empty.
struct LowEndDevicesRoot {
    std::vector<std::string> Devices;

    static void Describe(engine::serial::Schema<LowEndDevicesRoot>& s);
};

}  // namespace adpolicy
