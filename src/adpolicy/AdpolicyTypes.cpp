#include "adpolicy/AdpolicyTypes.h"

#include "adpolicy/AdsSettings.h"
#include "adpolicy/DeviceSettingsManager.h"
#include "engine/TypeRegistry.h"

namespace adpolicy {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<AdsSettings>("AdsSettings");
    types.Register<DeviceSettingsManager>("DeviceSettingsManager");
}

}  // namespace adpolicy
