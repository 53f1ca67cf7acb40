#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "adpolicy/DeviceSettings.h"
#include "adpolicy/DeviceSettingsJson.h"
#include "adpolicy/LowEndDevices.h"

// Reading and writing the device-policy document and the low-end model lists, through the
// engine's JSON records layer (engine/serialization/JsonRecord.h). Every reader raises
// engine::serial::JsonError for text that is not JSON, for a member of the wrong kind and for
// an enumerator text that does not parse; the message names `fileName` and the member path.

namespace adpolicy {

/// Which policy sets a reading takes from the document.
enum class PolicySets {
    /// All four (the start-up reading).
    All,
    /// The low-end, limit-ads and low-memory sets; allDevicesSettings stays the current one.
    KeepAllDevices,
};

/// The in-memory shape of `settings`, compact: enumerations as integers, device entries
/// without an entry-level battery threshold. Never fails.
std::string WriteDeviceSettings(const DeviceSettings& settings);

/// The document record of `settings` (the JSON shape): enumerator names, each entry's battery
/// threshold beside its hardware record. Hardware records and the policy sets are shared with
/// `settings`, not copied; allDevicesSettings is left unset unless `withAllDevicesSettings`.
DeviceSettingsJson ToDocument(const DeviceSettings& settings, bool withAllDevicesSettings);

/// The JSON text of ToDocument(settings, withAllDevicesSettings), logged between the markers
/// the policy's save has always written around it.
std::string SaveSettingsJson(const DeviceSettings& settings, bool withAllDevicesSettings);

/// The policy that `document` describes, built on a copy of `current` (of which only
/// allDevicesSettings can remain, with PolicySets::KeepAllDevices). Hardware records and the
/// policy sets are shared with `document`; each entry's hardware record takes the entry-level
/// battery threshold. Raises JsonError for a "platform" or "os" text that is neither an
/// enumerator name nor a decimal integer.
DeviceSettings FromDocument(const DeviceSettingsJson& document, const DeviceSettings& current,
                            PolicySets sets, const std::string& fileName);

/// Reads `text`, of either shape, into a new policy (FromDocument over `current`); nothing
/// for empty text. All or nothing: on a JsonError nothing of `current` has changed.
std::optional<DeviceSettings> ReadDeviceSettings(std::string_view text,
                                                 const DeviceSettings& current, PolicySets sets,
                                                 const std::string& fileName);

/// {"Devices":[...]}, compact.
std::string WriteLowEndDevices(const LowEndDevicesRoot& devices);
std::string WriteLowEndDevices(const LowEndDevices& devices);

/// Reads a low-end model list; nothing for empty text. An absent "Devices" reads as empty.
std::optional<LowEndDevices> ReadLowEndDevices(std::string_view text, const std::string& fileName);

}  // namespace adpolicy
