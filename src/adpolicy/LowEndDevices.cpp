/*
 * Binds each struct's device list to its serialization schema, with one field per type and the
 * same key for both.
 */
#include "adpolicy/LowEndDevices.h"

#include "engine/serialization/Schema.h"

namespace adpolicy {

void LowEndDevices::Describe(engine::serial::Schema<LowEndDevices>& s) {
    s.Field("Devices", &LowEndDevices::Devices);
}

void LowEndDevicesRoot::Describe(engine::serial::Schema<LowEndDevicesRoot>& s) {
    s.Field("Devices", &LowEndDevicesRoot::Devices);
}

}  // namespace adpolicy
