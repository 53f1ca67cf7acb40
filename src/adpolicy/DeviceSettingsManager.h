#pragma once

#include <memory>
#include <string>

#include "adpolicy/AdsSettings.h"
#include "adpolicy/DeviceSettings.h"
#include "adpolicy/LowEndDevices.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"

namespace adpolicy {

/// Decides once, at start-up, which ad formats this device gets: reads the policy document,
/// compares the device's OS version, system and graphics memory and battery charge with the
/// thresholds of the matching device entries, raises AdConstants::isLowEndDevice / limitAds
/// where one is hit and copies the matching policy set into the ad switches of AdConstants.
/// The result is logged as a fixed report.
///
/// It sits on the persistent object with the ad controller, which calls ApplyDeviceSettings
/// before the mediation SDK starts. The device facts come from platform::DeviceInfo, asked at
/// each test. Main thread only.
///
/// A document that does not read (not JSON, a member of the wrong kind, an unknown enumerator,
/// white space only) gets one error line naming the problem and where it is. At the first
/// ApplyDeviceSettings the template's own policy then classifies the device, so that a bad
/// remote document never leaves a weak phone with every format; otherwise the live policy and
/// the switches keep their values. No operation raises for a bad document.
class DeviceSettingsManager : public engine::Component {
  public:
    // --- Fields, in declaration order ---------------------------------------------------

    /// Scene setting: a template whose root carries the configured AdsSettings.
    std::shared_ptr<const engine::Template> _adsSettingsTemplate;
    /// The live copy of the template's AdsSettings, a child of this component's object, made by
    /// ApplyDeviceSettings; every other operation works on its deviceSettings. None before.
    engine::Ref<AdsSettings> _adsSettings;
    /// The policy document text (scene setting, may be empty). Filled by ApplyDeviceSettings
    /// when empty; the remote configuration stores a fetched document here, which takes effect
    /// at the next ApplyDeviceSettings.
    std::string deviceSettingsJson;
    /// Scene setting: at the end of ApplyDeviceSettings, also apply the live copy's low-end
    /// model list (ApplyDeviceModelSettings), so that a listed phone gets the low-end set at
    /// start. Off by default: then nothing at start applies the list. The report stays the
    /// classification's; when the list changes the switches, one more line lists those in force.
    bool applyLowEndDevicesAtStart = false;

    // The report: a read-only mirror of the switches for display, filled at the end of
    // CheckDevice. Nothing reads it back.
    bool lowEndDeviceSettings = false;
    bool LimitAdsDeviceSettings = false;
    /// Set by ApplyLowMemorySettings.
    bool LowMemoryAdsSettings = false;
    bool ShowBanner = false;
    bool ShowNativeBanner = false;
    bool ShowStatic = false;
    bool ShowInterstitial = false;
    bool ShowRewarded = false;
    bool ShowRewardedInterstitial = false;
    bool showAppOpenAd = false;

    // --- Operations ------------------------------------------------------------------------

    /// Makes a new live copy of the template, writes the copy's policy into
    /// deviceSettingsJson when that is empty, reads deviceSettingsJson into the copy (all four
    /// policy sets) and classifies the device (CheckDevice). A document that does not read is
    /// replaced by the template's policy, with an error line; when an earlier call has read one,
    /// that stays the live policy instead and nothing is classified.
    void ApplyDeviceSettings();
    /// Classifies the device against the live policy's Android entries (version pass, then the
    /// Any entries when no rule fired), applies the all-devices set when no flag is raised and
    /// logs the report.
    void CheckDevice();
    /// Reads `documentText` into the live policy, taking the low-end, limit-ads and
    /// low-memory sets and keeping allDevicesSettings; logs the first Android entry's version.
    /// No classification runs.
    void GetJsonText(const std::string& documentText);
    /// Reads `json` as a low-end model list; when the device's model (on iOS its OS
    /// description) contains one of the entries, ignoring letter case, classifies the device
    /// as low-end (SetAdsControl).
    void ApplyDeviceModelSettings(const std::string& json);
    /// Raises the flags that `lowmemorySettings` names (never clears one), then copies the
    /// low-end set when isLowEndDevice is set and after it the limit-ads set when limitAds is.
    void SetAdsControl(const DeviceLowMemorySettings& lowmemorySettings);
    /// Copies the live policy's low-memory set into the switches; nothing without one.
    void ApplyLowMemorySettings();

    /// The Android match text of the entry's version ("Android OS 8.0"); empty for Any and
    /// for values without one.
    std::string GetAndroidOSName(const AndroidDevice& androidDevice) const;
    /// The iOS match text of the entry's version, in the iPadOS form when the device's OS
    /// description names iPadOS; empty for Any and for values without one. Not used by the
    /// classification in this build.
    std::string GetIOSOSName(const IOSDevice& iosDevice) const;
    /// The JSON-shape document of `settings` without allDevicesSettings (written as a set of
    /// defaults), also logged like AdsSettings::SaveJson. A maintenance operation.
    std::string SaveJson(const DeviceSettings& settings);

    static void Describe(engine::TypeRegistry::Builder<DeviceSettingsManager>& t);

  private:
    /// The three hardware rules on currentAndroidDevice; true when one fired.
    bool ApplyHardwareRules(const std::string& label);
    void ApplyAllAdsSettings();
    void ShowReadOnlyProperties();
    /// The live policy, or nullptr (after an error line naming `operation`) before
    /// ApplyDeviceSettings has made one.
    DeviceSettings* LivePolicy(const char* operation);

    AndroidDevice currentAndroidDevice;
    /// Reserved for iOS entries; not used in this build.
    IOSDevice currentIosDevice;
    /// The list ApplyDeviceModelSettings read last.
    LowEndDevices lowendDevices;
    bool showProperity = false;
    /// What made the classification call SetAdsControl, in words, for AdSwitchRules; empty
    /// outside such a call.
    std::string ruleTrigger_;
};

}  // namespace adpolicy
