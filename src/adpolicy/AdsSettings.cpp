#include "adpolicy/AdsSettings.h"

#include "adpolicy/DeviceSettingsDocument.h"
#include "engine/Describe.h"
#include "engine/Log.h"
#include "engine/serialization/JsonRecord.h"

namespace adpolicy {

std::string AdsSettings::SaveJson(const DeviceSettings& settings) {
    std::string document =
        engine::serial::ToJson(ToDocument(settings, /*withAllDevicesSettings=*/true));
    engine::Log::Info("Json String: " + document +
                      "\n ============= Json Ends here ==============");
    return document;
}

void AdsSettings::Describe(engine::TypeRegistry::Builder<AdsSettings>& t) {
    t.Field("deviceSettings", &AdsSettings::deviceSettings)
        .Field("lowEndDevices", &AdsSettings::lowEndDevices);
}

}  // namespace adpolicy
