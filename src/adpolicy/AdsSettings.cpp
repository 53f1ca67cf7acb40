#include "adpolicy/AdsSettings.h"

#include "adpolicy/DeviceSettingsDocument.h"
#include "engine/Describe.h"

namespace adpolicy {

std::string AdsSettings::SaveJson(const DeviceSettings& settings) {
    return SaveSettingsJson(settings, /*withAllDevicesSettings=*/true);
}

void AdsSettings::Describe(engine::TypeRegistry::Builder<AdsSettings>& t) {
    t.Field("deviceSettings", &AdsSettings::deviceSettings)
        .Field("lowEndDevices", &AdsSettings::lowEndDevices);
}

}  // namespace adpolicy
