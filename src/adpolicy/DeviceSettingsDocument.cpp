#include "adpolicy/DeviceSettingsDocument.h"

#include <cstddef>
#include <vector>

#include "engine/Log.h"
#include "engine/serialization/JsonRecord.h"

namespace adpolicy {
namespace {

namespace serial = engine::serial;

/// Raises the error for an enumerator text that does not parse, at `member` of the current
/// path of `context`.
[[noreturn]] void FailEnumerator(serial::ReadContext& context, std::string_view member,
                                 const std::string& text, const char* enumeration) {
    serial::ReadContext::MemberScope scope(context, member);
    context.Fail("'" + serial::Excerpt(text) + "' is neither " + enumeration +
                 " name (exactly as declared, letter case included) nor a decimal integer");
}

/// The entries of one platform's list in document form.
template <class Device, class Name>
std::vector<DeviceJson> EntriesToDocument(const std::vector<Device>& devices, Name name) {
    std::vector<DeviceJson> out;
    out.reserve(devices.size());
    for (const Device& device : devices) {
        DeviceJson& entry = out.emplace_back();
        entry.os = name(device.os);
        entry.deviceHardware = device.deviceHardware;
        entry.threshold_BatteryLevel =
            device.deviceHardware ? device.deviceHardware->threshold_BatteryLevel : 0;
    }
    return out;
}

/// One platform's list from document form; `parse` reads an entry's "os".
template <class Device, class Parse>
std::vector<Device> EntriesFromDocument(const std::vector<DeviceJson>& entries,
                                        std::string_view member, const char* enumeration,
                                        Parse parse, serial::ReadContext& context) {
    std::vector<Device> out;
    out.reserve(entries.size());
    serial::ReadContext::MemberScope list(context, member);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DeviceJson& entry = entries[i];
        serial::ReadContext::IndexScope index(context, i);
        const auto os = parse(entry.os);
        if (!os) {
            FailEnumerator(context, "os", entry.os, enumeration);
        }
        Device& device = out.emplace_back();
        device.os = *os;
        // Shared with the document record, as the document's reader made it.
        device.deviceHardware = entry.deviceHardware;
        if (!device.deviceHardware) {
            device.deviceHardware = std::make_shared<DeviceHardwareSettings>();
        }
        device.deviceHardware->threshold_BatteryLevel = entry.threshold_BatteryLevel;
    }
    return out;
}

}  // namespace

std::string WriteDeviceSettings(const DeviceSettings& settings) {
    return serial::ToJson(settings);
}

DeviceSettingsJson ToDocument(const DeviceSettings& settings, bool withAllDevicesSettings) {
    DeviceSettingsJson document;
    document.platform = ToString(settings.platform);
    document.androidSettings =
        EntriesToDocument(settings.androidSettings, [](AndroidOS os) { return ToString(os); });
    document.iosSettings =
        EntriesToDocument(settings.iosSettings, [](IOSOS os) { return ToString(os); });
    if (withAllDevicesSettings) {
        document.allDevicesSettings = settings.allDevicesSettings;
    }
    document.lowEndDeviceSettings = settings.lowEndDeviceSettings;
    document.limitadsettings = settings.limitadsettings;
    document.lowMemorySettings = settings.lowMemorySettings;
    return document;
}

std::string SaveSettingsJson(const DeviceSettings& settings, bool withAllDevicesSettings) {
    std::string document = engine::serial::ToJson(ToDocument(settings, withAllDevicesSettings));
    engine::Log::Info("Json String: " + document +
                      "\n ============= Json Ends here ==============");
    return document;
}

DeviceSettings FromDocument(const DeviceSettingsJson& document, const DeviceSettings& current,
                            PolicySets sets, const std::string& fileName) {
    serial::ReadContext context;
    context.fileName = fileName;

    DeviceSettings out;
    const std::optional<DeviceType> platform = ParseDeviceType(document.platform);
    if (!platform) {
        FailEnumerator(context, "platform", document.platform, "a DeviceType");
    }
    out.platform = *platform;
    out.androidSettings = EntriesFromDocument<AndroidDevice>(
        document.androidSettings, "androidSettings", "an AndroidOS",
        [](const std::string& text) { return ParseAndroidOS(text); }, context);
    out.iosSettings = EntriesFromDocument<IOSDevice>(
        document.iosSettings, "iosSettings", "an IOSOS",
        [](const std::string& text) { return ParseIOSOS(text); }, context);
    out.allDevicesSettings =
        sets == PolicySets::All ? document.allDevicesSettings : current.allDevicesSettings;
    out.lowEndDeviceSettings = document.lowEndDeviceSettings;
    out.limitadsettings = document.limitadsettings;
    out.lowMemorySettings = document.lowMemorySettings;
    return out;
}

std::optional<DeviceSettings> ReadDeviceSettings(std::string_view text,
                                                 const DeviceSettings& current, PolicySets sets,
                                                 const std::string& fileName) {
    serial::ReadOptions options;
    options.fileName = fileName;
    const std::optional<DeviceSettingsJson> document =
        serial::FromJson<DeviceSettingsJson>(text, options);
    if (!document) {
        return std::nullopt;
    }
    return FromDocument(*document, current, sets, fileName);
}

std::string WriteLowEndDevices(const LowEndDevicesRoot& devices) {
    return serial::ToJson(devices);
}

std::string WriteLowEndDevices(const LowEndDevices& devices) {
    return serial::ToJson(devices);
}

std::optional<LowEndDevices> ReadLowEndDevices(std::string_view text, const std::string& fileName) {
    serial::ReadOptions options;
    options.fileName = fileName;
    return serial::FromJson<LowEndDevices>(text, options);
}

}  // namespace adpolicy
