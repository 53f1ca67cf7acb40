/*
 * Decides which ad formats the device gets by copying policy sets into the switches of
 * AdConstants. ApplyDeviceSettings has to run first: it makes the live policy in _adsSettings,
 * reads the document into it and runs CheckDevice, where matching Android entries go through
 * ApplyHardwareRules and each hit reaches SetAdsControl. That raises isLowEndDevice or limitAds
 * and copies the sets those flags select. GetJsonText, ApplyLowMemorySettings and
 * ApplyDeviceModelSettings work later on the same policy. This code raises the two flags but does
 * not lower them, so one raised earlier steers later calls too.
 */
#include "adpolicy/DeviceSettingsManager.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "adpolicy/AdConstants.h"
#include "adpolicy/AdSwitchRules.h"
#include "adpolicy/AdSwitchesInForce.h"
#include "adpolicy/DeviceSettingsDocument.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/OutsideText.h"
#include "engine/serialization/JsonError.h"
#include "engine/serialization/JsonRecord.h"
#include "platform/DeviceInfo.h"

namespace adpolicy {
namespace {

namespace serial = engine::serial;

/// Named in the messages about a document that does not read.
constexpr const char* kDocumentName = "deviceSettingsJson";
constexpr const char* kLowEndListName = "low-end device list";

/// A device-policy log line: "========== <text> =============".
std::string Framed(const std::string& text) {
    return "========== " + text + " =============";
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127, which a plain char may
// hold as negative values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* Word(bool value) {
    return value ? "True" : "False";
}

/// The switches a policy set writes, noting `rule` as the one that wrote each. The all-devices
/// set leaves the adaptive banner and the second app-open source as they are.
void CopyIntoSwitches(const AdsControl& set, bool allDevicesSet, const std::string& rule) {
    // Each value is written together with its rule name, so AdSwitchRules can tell which set last
    // wrote a switch. With the all-devices set the two skipped switches keep both their value and
    // their earlier rule. A new switch needs both lines here.
    AdSwitchRules& rules = AdSwitchRules::Current();
    AdConstants::showBannerAd = set.banner;
    rules.showBannerAd = rule;
    if (!allDevicesSet) {
        AdConstants::showAdaptiveBannerAd = set.adaptiveBanner;
        rules.showAdaptiveBannerAd = rule;
    }
    AdConstants::showNativeBannerAd = set.native;
    rules.showNativeBannerAd = rule;
    AdConstants::showStaticAd = set.staticAd;
    rules.showStaticAd = rule;
    AdConstants::showInterstitialAd = set.interstitialAd;
    rules.showInterstitialAd = rule;
    AdConstants::showRewardedAd = set.RewardedAd;
    rules.showRewardedAd = rule;
    AdConstants::showRewardedInterstitialAd = set.RewardedInterstitialAd;
    rules.showRewardedInterstitialAd = rule;
    AdConstants::showApplovinAppOpen = set.ApplovinAppOpenAd;
    rules.showApplovinAppOpen = rule;
    if (!allDevicesSet) {
        AdConstants::showAdmobAppOpen = set.AdmobAppOpenAd;
        rules.showAdmobAppOpen = rule;
    }
    AdConstants::adDelay = set.AdDelay;
    rules.adDelay = rule;
}

/// The words of a set copied after `trigger` ("Android OS 8.0: low system memory"), or when
/// no trigger is known (SetAdsControl called from outside the classification).
std::string SetAfter(const char* set, const std::string& trigger) {
    return trigger.empty() ? std::string(set) : std::string(set) + ", after " + trigger;
}

/// The error line for a document that did not read; nothing has changed.
void LogNotApplied(const std::string& what, const std::string& problem) {
    engine::Log::Error(Framed(what +
                              " not applied, the live policy and the ad switches keep "
                              "their values: " +
                              problem + "; correct the document"));
}

/// The policy that `text` describes, over `current`; nothing for a text without a document
/// (empty or white space only) and, with `problem` set to the reader's message, for one that
/// does not read.
std::optional<DeviceSettings> TryReadDocument(const std::string& text,
                                              const DeviceSettings& current, PolicySets sets,
                                              std::string& problem) {
    // An empty result has two meanings, told apart by `problem`: left alone for text without a
    // document, filled for text that failed to read. Nothing here clears `problem`, so callers
    // pass in an empty string. Only JsonError is caught; other exceptions pass through.
    try {
        return ReadDeviceSettings(text, current, sets, kDocumentName);
    } catch (const serial::JsonError& error) {
        problem = error.what();
        return std::nullopt;
    }
}

}  // namespace

// --- Start-up -------------------------------------------------------------------------------

void DeviceSettingsManager::ApplyDeviceSettings() {
    if (!_adsSettingsTemplate) {
        engine::Log::Error(Framed("DeviceSettingsManager on '" + gameObject().name() +
                                  "' has no _adsSettingsTemplate; the device policy is not "
                                  "applied. Point it at the AdsSettings template"));
        return;
    }
    engine::Ref<engine::GameObject> copy =
        engine().Instantiate(*_adsSettingsTemplate, &transform());
    engine::Ref<AdsSettings> settings = copy ? copy->GetComponent<AdsSettings>() : nullptr;
    if (!settings) {
        engine::Log::Error(Framed("The _adsSettingsTemplate '" + _adsSettingsTemplate->path() +
                                  "' has no AdsSettings on its root; the device policy is not "
                                  "applied"));
        if (copy) {
            engine().Destroy(copy);
        }
        return;
    }
    // An earlier copy stays where it is; the new one is the live policy from here on, unless
    // the document does not read after an earlier call has read one (below).
    engine::Ref<AdsSettings> previous = _adsSettings;
    _adsSettings = settings;
    // Written out before the document is read, because the result of the reading replaces
    // deviceSettings further down. The text serves twice: as the document when deviceSettingsJson
    // is empty, and as the fallback when the document does not read.
    const std::string templateDocument = WriteDeviceSettings(_adsSettings->deviceSettings);
    if (deviceSettingsJson.empty()) {
        deviceSettingsJson = templateDocument;
    }

    std::string problem;
    std::optional<DeviceSettings> read =
        TryReadDocument(deviceSettingsJson, _adsSettings->deviceSettings, PolicySets::All, problem);
    if (!read) {
        if (problem.empty()) {
            problem = std::string("'") + kDocumentName + "' holds only white space, no document";
        }
        if (previous) {
            // The policy an earlier call read stays the live one, with the switches it set.
            LogNotApplied("Device settings document", problem);
            _adsSettings = previous;
            engine().Destroy(copy);
            return;
        }
        // Never leave the device with the initial switches (every format, the shortest pause):
        // the template's own policy classifies it, read as it is when there is no document.
        engine::Log::Error(Framed("Device settings document not applied: " + problem +
                                  "; the device is classified with the policy of the template '" +
                                  _adsSettingsTemplate->path() +
                                  "' instead; correct the document"));
        // deviceSettingsJson keeps the text that did not read, so the next call tries it again
        // unless it has been replaced. By then this copy counts as `previous` and stays live if
        // that reading fails too.
        read = ReadDeviceSettings(templateDocument, _adsSettings->deviceSettings, PolicySets::All,
                                  kDocumentName);
    }
    _adsSettings->deviceSettings = std::move(*read);
    CheckDevice();
    if (applyLowEndDevicesAtStart) {
        // The report above shows the classification; when the model list then changes the
        // switches, one more line says which are in force.
        const AdSwitchesInForce classified = AdSwitchesInForce::Now();
        // The operation takes JSON text, so the list is written out and read back, which also
        // fills lowendDevices.
        ApplyDeviceModelSettings(WriteLowEndDevices(_adsSettings->lowEndDevices));
        const AdSwitchesInForce inForce = AdSwitchesInForce::Now();
        if (inForce != classified) {
            engine::Log::Info(Framed("Ad switches now in force after the low-end device list: " +
                                     inForce.Text()));
        }
    }
}

// --- Classification -------------------------------------------------------------------------

void DeviceSettingsManager::CheckDevice() {
    DeviceSettings* policy = LivePolicy("CheckDevice");
    if (!policy) {
        return;
    }
    // Replaces whatever platform the document named. Only androidSettings is compared below, and
    // ApplyDeviceModelSettings later uses this value to choose between the model and the OS
    // description.
    policy->platform = DeviceType::Android;
    const platform::DeviceInfo& device = engine().services().Require<platform::DeviceInfo>();

    // Entries are copied out one at a time: SetAdsControl does not touch the list, but a copy
    // keeps the current entry valid whatever a rule's log listeners do.
    bool anyRuleFired = false;
    for (std::size_t i = 0; i < policy->androidSettings.size(); ++i) {
        const AndroidDevice entry = policy->androidSettings[i];
        const std::string matchText = GetAndroidOSName(entry);
        // An empty match text has to be skipped: find with an empty string succeeds at position 0,
        // so an Any entry would match in this pass and not wait for the second one.
        if (matchText.empty()) {
            continue;
        }
        // A substring test: "Android OS 8.0" is found in a description such as "Android OS 8.0.0".
        // The loop goes on after a match, so several entries can apply, in list order.
        if (device.OperatingSystem().find(matchText) == std::string::npos) {
            continue;
        }
        engine::Log::Info(Framed(matchText + " Detected"));
        currentAndroidDevice = entry;
        // Only a rule that fires counts, not the version match. A device that matches an entry but
        // lies above all three of its thresholds still goes on to the Any entries.
        if (ApplyHardwareRules(matchText)) {
            anyRuleFired = true;
        }
    }
    if (!anyRuleFired) {
        for (std::size_t i = 0; i < policy->androidSettings.size(); ++i) {
            const AndroidDevice entry = policy->androidSettings[i];
            if (entry.os != AndroidOS::Any) {
                continue;
            }
            currentAndroidDevice = entry;
            ApplyHardwareRules("Any");
        }
    }

    // Tests the flags and not anyRuleFired. When a rule fires but its record raises no flag, the
    // Any entries are skipped and the all-devices set still applies. A flag left raised by an
    // earlier call keeps that set out.
    if (!AdConstants::isLowEndDevice && !AdConstants::limitAds) {
        ApplyAllAdsSettings();
    }
    ShowReadOnlyProperties();
}

bool DeviceSettingsManager::ApplyHardwareRules(const std::string& label) {
    // Holding a shared_ptr of its own keeps the record alive through all three tests, even if
    // currentAndroidDevice is assigned meanwhile. An entry without a record fires nothing.
    const std::shared_ptr<DeviceHardwareSettings> hardware = currentAndroidDevice.deviceHardware;
    if (!hardware) {
        return false;
    }
    const platform::DeviceInfo& device = engine().services().Require<platform::DeviceInfo>();
    const auto flags = [](const std::shared_ptr<DeviceLowMemorySettings>& settings) {
        return settings ? *settings : DeviceLowMemorySettings{};
    };

    bool fired = false;
    // The three tests are independent, a value equal to its threshold fires, and each may call
    // SetAdsControl. Say memory raises isLowEndDevice and battery raises limitAds: the first call
    // copies the low-end set, the second copies it again and then the limit-ads set, which stays
    // in force.
    if (device.SystemMemorySizeMb() <= hardware->threshold_SystemMemory) {
        engine::Log::Info(Framed(label + " Has low Ram than threshold"));
        ruleTrigger_ = label + ": system memory at or below threshold_SystemMemory";
        SetAdsControl(flags(hardware->onLowMemorySettings));
        fired = true;
    }
    if (device.GraphicsMemorySizeMb() <= hardware->threshold_GraphicsMemory) {
        engine::Log::Info(Framed(label + " Has low Graphics than threshold"));
        ruleTrigger_ = label + ": graphics memory at or below threshold_GraphicsMemory";
        SetAdsControl(flags(hardware->onlowGraphicsMemorySettings));
        fired = true;
    }
    // The charge is a fraction and the threshold a percentage; both sides are floats, so that
    // a charge of exactly 0.2 meets a threshold of 20.
    const float batteryThreshold = static_cast<float>(hardware->threshold_BatteryLevel) / 100.0f;
    // With a threshold of 15 the limit is 0.15: a charge of 0.15 fires and one of 0.16 does not.
    if (device.BatteryLevel() <= batteryThreshold) {
        engine::Log::Info(Framed(label + " Has low Battery than threshold"));
        ruleTrigger_ = label + ": battery at or below threshold_BatteryLevel";
        SetAdsControl(flags(hardware->onLowBatterySettings));
        fired = true;
    }
    // Cleared so that a later SetAdsControl from outside is not credited to this entry's last
    // rule.
    ruleTrigger_.clear();
    return fired;
}

void DeviceSettingsManager::SetAdsControl(const DeviceLowMemorySettings& lowmemorySettings) {
    if (lowmemorySettings.lowEndDevice) {
        AdConstants::isLowEndDevice = true;
    }
    if (lowmemorySettings.limitAds) {
        AdConstants::limitAds = true;
    }
    // Read directly and not through LivePolicy: without a live policy the flags are still raised,
    // no error line is logged and no switch is written.
    const DeviceSettings* policy = _adsSettings ? &_adsSettings->deviceSettings : nullptr;
    // Tests the shared flag and not the argument, so a call that raises only limitAds on a device
    // already marked low-end copies the low-end set again first.
    if (AdConstants::isLowEndDevice) {
        engine::Log::Info(Framed("Applying Low End Settings"));
        if (policy && policy->lowEndDeviceSettings) {
            CopyIntoSwitches(*policy->lowEndDeviceSettings, /*allDevicesSet=*/false,
                             SetAfter("low-end set", ruleTrigger_));
        }
    }
    // Has to come second: both sets write the same switches, so with both flags raised the
    // limit-ads values replace the low-end ones. If limitadsettings is missing, the low-end values
    // stay.
    if (AdConstants::limitAds) {
        engine::Log::Info(Framed("Applying limit Ads Settings"));
        if (policy && policy->limitadsettings) {
            CopyIntoSwitches(*policy->limitadsettings, /*allDevicesSet=*/false,
                             SetAfter("limit-ads set", ruleTrigger_));
        }
    }
}

void DeviceSettingsManager::ApplyAllAdsSettings() {
    engine::Log::Info("applying all settings");
    const DeviceSettings* policy = _adsSettings ? &_adsSettings->deviceSettings : nullptr;
    if (policy && policy->allDevicesSettings) {
        CopyIntoSwitches(*policy->allDevicesSettings, /*allDevicesSet=*/true,
                         "all-devices set (no rule fired)");
    }
    engine::Log::Info("applied all settings");
}

void DeviceSettingsManager::ApplyLowMemorySettings() {
    DeviceSettings* policy = LivePolicy("ApplyLowMemorySettings");
    if (!policy || !policy->lowMemorySettings) {
        return;
    }
    engine::Log::Info(Framed("Applying Low Memory Ads Settings"));
    // Only marks the report, which shows it at the next CheckDevice. Neither flag is raised, so a
    // later classification is not steered by this call and may overwrite the switches copied here.
    LowMemoryAdsSettings = true;
    CopyIntoSwitches(*policy->lowMemorySettings, /*allDevicesSet=*/false, "low-memory set");
}

// Takes a snapshot for display and logs the same values. ApplyLowMemorySettings and
// ApplyDeviceModelSettings do not call it, so their changes reach these fields only at the next
// CheckDevice. The app-open entry follows showApplovinAppOpen; the adaptive banner,
// showAdmobAppOpen and adDelay are not reported.
void DeviceSettingsManager::ShowReadOnlyProperties() {
    showProperity = true;
    lowEndDeviceSettings = AdConstants::isLowEndDevice;
    LimitAdsDeviceSettings = AdConstants::limitAds;
    ShowBanner = AdConstants::showBannerAd;
    ShowNativeBanner = AdConstants::showNativeBannerAd;
    ShowStatic = AdConstants::showStaticAd;
    ShowInterstitial = AdConstants::showInterstitialAd;
    ShowRewarded = AdConstants::showRewardedAd;
    ShowRewardedInterstitial = AdConstants::showRewardedInterstitialAd;
    showAppOpenAd = AdConstants::showApplovinAppOpen;

    std::string report = "<================ Current Ads Settings ================>";
    report += std::string("\nIs Low End: ") + Word(AdConstants::isLowEndDevice);
    report += std::string("\nIs Limit Ads: ") + Word(AdConstants::limitAds);
    report += std::string("\nIs Low Memory Ads: ") + Word(LowMemoryAdsSettings);
    report += std::string("\nShow Banner Ads: ") + Word(AdConstants::showBannerAd);
    report += std::string("\nshow Native Banner Ad: ") + Word(AdConstants::showNativeBannerAd);
    report += std::string("\nShow Static Ad: ") + Word(AdConstants::showStaticAd);
    report += std::string("\nShow Interstitial Ad: ") + Word(AdConstants::showInterstitialAd);
    report += std::string("\nShow Rewarded Ad: ") + Word(AdConstants::showRewardedAd);
    report += std::string("\nShow Rewarded Interstitial Ad: ") +
              Word(AdConstants::showRewardedInterstitialAd);
    report += std::string("\nShow App Open Ad: ") + Word(AdConstants::showApplovinAppOpen);
    report += "\n<================ End ================>";
    engine::Log::Info(report);
}

// --- Documents read later -------------------------------------------------------------------

void DeviceSettingsManager::GetJsonText(const std::string& documentText) {
    DeviceSettings* policy = LivePolicy("GetJsonText");
    if (!policy) {
        return;
    }
    std::string problem;
    // Reads into a separate object, so a failed reading leaves the live policy whole.
    // deviceSettingsJson is not updated: the next ApplyDeviceSettings reads that text, not this
    // one.
    std::optional<DeviceSettings> read =
        TryReadDocument(documentText, *policy, PolicySets::KeepAllDevices, problem);
    if (!read) {
        if (!problem.empty()) {
            LogNotApplied("Device settings document", problem);
        }
        return;
    }
    *policy = std::move(*read);
    if (!policy->androidSettings.empty()) {
        engine::Log::Info("Device settings are: " + ToString(policy->androidSettings.front().os));
    }
}

void DeviceSettingsManager::ApplyDeviceModelSettings(const std::string& json) {
    std::optional<LowEndDevices> read;
    try {
        read = ReadLowEndDevices(json, kLowEndListName);
    } catch (const serial::JsonError& error) {
        LogNotApplied("Low-end device list", error.what());
        return;
    }
    if (!read) {
        return;
    }
    // Stored before the live policy is looked up, so the list is kept even when the call then
    // stops for want of a policy.
    lowendDevices = std::move(*read);

    DeviceSettings* policy = LivePolicy("ApplyDeviceModelSettings");
    if (!policy) {
        return;
    }
    const platform::DeviceInfo& device = engine().services().Require<platform::DeviceInfo>();
    std::string deviceText;
    // The platform is the one CheckDevice set, or the one a later GetJsonText took from its
    // document. Values other than these two end the call without matching.
    switch (policy->platform) {
        case DeviceType::Android:
            deviceText = device.DeviceModel();
            break;
        case DeviceType::Ios:
            deviceText = device.OperatingSystem();
            break;
        default:
            return;
    }
    engine::Log::Info(Framed("Current Device: " + engine::OutsideText::ForLog(deviceText) +
                             engine::OutsideText::ForLog(json)));

    // Both sides are lowered and an entry may be just a part of the text: "abc-10" matches the
    // model "ABC-105". The first match ends the search, since a further one would raise the same
    // flag.
    const std::string lowerDevice = Lower(deviceText);
    for (const std::string& entry : lowendDevices.Devices) {
        if (lowerDevice.find(Lower(entry)) == std::string::npos) {
            continue;
        }
        engine::Log::Info(Framed(engine::OutsideText::ForLog(device.DeviceModel()) +
                                 " Falls in low End Devices"));
        DeviceLowMemorySettings flags;
        flags.lowEndDevice = true;
        // False does not lower limitAds. If the classification raised it, SetAdsControl still
        // copies the limit-ads set last, over the low-end values.
        flags.limitAds = false;
        ruleTrigger_ = "the low-end device list: the model matches '" +
                       engine::OutsideText::ForLog(entry) + "'";
        SetAdsControl(flags);
        ruleTrigger_.clear();
        return;
    }
}

// --- Texts ----------------------------------------------------------------------------------

std::string DeviceSettingsManager::GetAndroidOSName(const AndroidDevice& androidDevice) const {
    return AndroidMatchText(androidDevice.os);
}

std::string DeviceSettingsManager::GetIOSOSName(const IOSDevice& iosDevice) const {
    const int value = static_cast<int>(iosDevice.os);
    // Values outside 1 to 6 have no match text and return before DeviceInfo is asked.
    if (value < 1 || value > 6) {
        return {};
    }
    const std::string description =
        Lower(engine().services().Require<platform::DeviceInfo>().OperatingSystem());
    const std::string iPadOS = Lower("iPadOS");
    if (iosDevice.os == IOSOS::IOS_15) {
        engine::Log::Info("Device Checking : " + engine::OutsideText::ForLog(description) +
                          " with " + iPadOS);
    }
    return IOSMatchText(iosDevice.os, description.find(iPadOS) != std::string::npos);
}

std::string DeviceSettingsManager::SaveJson(const DeviceSettings& settings) {
    return SaveSettingsJson(settings, /*withAllDevicesSettings=*/false);
}

DeviceSettings* DeviceSettingsManager::LivePolicy(const char* operation) {
    if (!_adsSettings) {
        engine::Log::Error(Framed(std::string(operation) +
                                  " needs the live policy, which ApplyDeviceSettings makes; run "
                                  "that first"));
        return nullptr;
    }
    // Points into the current live copy, so each operation fetches it anew: a pointer kept over a
    // successful ApplyDeviceSettings would go on naming the earlier copy's policy.
    return &_adsSettings->deviceSettings;
}

void DeviceSettingsManager::Describe(engine::TypeRegistry::Builder<DeviceSettingsManager>& t) {
    // The registered names are plain texts, so renaming a member in C++ does not change them.
    // SetAdsControl and SaveJson are not registered.
    t.Field("_adsSettingsTemplate", &DeviceSettingsManager::_adsSettingsTemplate)
        .Field("deviceSettingsJson", &DeviceSettingsManager::deviceSettingsJson)
        .Field("applyLowEndDevicesAtStart", &DeviceSettingsManager::applyLowEndDevicesAtStart)
        .Method<&DeviceSettingsManager::ApplyDeviceSettings>("ApplyDeviceSettings")
        .Method<&DeviceSettingsManager::CheckDevice>("CheckDevice")
        .Method<&DeviceSettingsManager::ApplyLowMemorySettings>("ApplyLowMemorySettings")
        .Method<&DeviceSettingsManager::GetJsonText>("GetJsonText")
        .Method<&DeviceSettingsManager::ApplyDeviceModelSettings>("ApplyDeviceModelSettings");
}

}  // namespace adpolicy
