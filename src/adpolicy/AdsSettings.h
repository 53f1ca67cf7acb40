#pragma once

#include <string>

#include "adpolicy/DeviceSettings.h"
#include "adpolicy/LowEndDevices.h"
#include "engine/Component.h"
#include "engine/TypeRegistry.h"

namespace adpolicy {

/// Carries the configured device policy and low-end model list. It sits on a template;
/// DeviceSettingsManager makes a live copy of it at start-up and works on the copy's records.
class AdsSettings : public engine::Component {
  public:
    /// Scene setting: the policy tree.
    DeviceSettings deviceSettings;
    /// Scene setting: the low-end model list.
    LowEndDevicesRoot lowEndDevices;

    /// The JSON-shape document of `settings` with all four policy sets, also logged as
    /// "Json String: <document>\n ============= Json Ends here ==============". A maintenance
    /// operation; the running game does not call it.
    std::string SaveJson(const DeviceSettings& settings);

    static void Describe(engine::TypeRegistry::Builder<AdsSettings>& t);
};

}  // namespace adpolicy
