#pragma once

#include <memory>
#include <string>
#include <vector>

#include "adpolicy/DeviceSettings.h"
#include "engine/serialization/JsonFwd.h"

// The document form of the device policy (the JSON shape): enumerations by name, and each
// device entry with its own battery threshold beside its hardware record. Reading accepts the
// in-memory shape too, since a number read into a text member yields its decimal text.

namespace adpolicy {

/// One device entry of the document.
struct DeviceJson {
    /// An AndroidOS or IOSOS name, or its decimal value.
    std::string os;
    std::shared_ptr<DeviceHardwareSettings> deviceHardware;
    /// Percent; replaces deviceHardware's threshold_BatteryLevel when the document is read.
    int threshold_BatteryLevel = 20;

    static void Describe(engine::serial::Schema<DeviceJson>& s);
};

/// The policy document.
struct DeviceSettingsJson {
    /// A DeviceType name, or its decimal value.
    std::string platform;
    std::vector<DeviceJson> androidSettings;
    std::vector<DeviceJson> iosSettings;
    std::shared_ptr<AdsControl> allDevicesSettings;
    std::shared_ptr<AdsControl> lowEndDeviceSettings;
    std::shared_ptr<AdsControl> limitadsettings;
    std::shared_ptr<AdsControl> lowMemorySettings;

    static void Describe(engine::serial::Schema<DeviceSettingsJson>& s);
};

}  // namespace adpolicy
