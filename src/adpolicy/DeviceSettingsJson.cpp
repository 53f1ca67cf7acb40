/*
 * Gives the serializer the JSON key of each member of DeviceJson and DeviceSettingsJson, one
 * schema per struct.
 */
#include "adpolicy/DeviceSettingsJson.h"

#include "engine/serialization/Schema.h"

namespace adpolicy {

void DeviceJson::Describe(engine::serial::Schema<DeviceJson>& s) {
    s.Field("os", &DeviceJson::os)
        .Field("deviceHardware", &DeviceJson::deviceHardware)
        .Field("threshold_BatteryLevel", &DeviceJson::threshold_BatteryLevel);
}

void DeviceSettingsJson::Describe(engine::serial::Schema<DeviceSettingsJson>& s) {
    // The keys are the document's format: changing a text here, even the lower-case
    // limitadsettings, means documents written with the old key no longer match this member.
    s.Field("platform", &DeviceSettingsJson::platform)
        .Field("androidSettings", &DeviceSettingsJson::androidSettings)
        .Field("iosSettings", &DeviceSettingsJson::iosSettings)
        .Field("allDevicesSettings", &DeviceSettingsJson::allDevicesSettings)
        .Field("lowEndDeviceSettings", &DeviceSettingsJson::lowEndDeviceSettings)
        .Field("limitadsettings", &DeviceSettingsJson::limitadsettings)
        .Field("lowMemorySettings", &DeviceSettingsJson::lowMemorySettings);
}

}  // namespace adpolicy
