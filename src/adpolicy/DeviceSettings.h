#pragma once

#include <memory>
#include <vector>

#include "adpolicy/DeviceEnumerations.h"
#include "engine/serialization/JsonFwd.h"

// The in-memory device policy: per platform a list of device entries with hardware thresholds,
// and four ad-policy sets. Nested records are held by std::shared_ptr: a conversion between
// this tree and its document form (DeviceSettingsJson) shares them, so a change made through
// one is seen through the other. An unset reference reads as a record of its defaults when a
// document is read and is written as one.

namespace adpolicy {

/// One ad-policy set: which formats stay on and the pause between full-screen ads. The device
/// classification copies it into the switches of AdConstants.
struct AdsControl {
    /// Seconds; the value for AdConstants::adDelay.
    int AdDelay = 0;
    /// Carried by the document; nothing applies it.
    int firstAppOpenAdSession = 0;
    /// Carried by the document; nothing applies it.
    bool showAppOpenAfterEveryAd = false;
    bool banner = false;
    bool adaptiveBanner = false;
    /// The MREC view.
    bool native = false;
    bool staticAd = false;
    bool interstitialAd = false;
    bool RewardedAd = false;
    bool RewardedInterstitialAd = false;
    bool ApplovinAppOpenAd = false;
    bool AdmobAppOpenAd = false;

    static void Describe(engine::serial::Schema<AdsControl>& s);
};

/// The classification flags that one hardware threshold raises when it is hit.
struct DeviceLowMemorySettings {
    bool lowEndDevice = false;
    bool limitAds = false;

    static void Describe(engine::serial::Schema<DeviceLowMemorySettings>& s);
};

/// The thresholds of one device entry and the flags each raises. A threshold is hit when the
/// device's figure is at or below it.
struct DeviceHardwareSettings {
    /// Megabytes.
    int threshold_SystemMemory = 2048;
    std::shared_ptr<DeviceLowMemorySettings> onLowMemorySettings;
    /// Megabytes.
    int threshold_GraphicsMemory = 512;
    std::shared_ptr<DeviceLowMemorySettings> onlowGraphicsMemorySettings;
    /// Percent of a full charge.
    int threshold_BatteryLevel = 0;
    std::shared_ptr<DeviceLowMemorySettings> onLowBatterySettings;

    static void Describe(engine::serial::Schema<DeviceHardwareSettings>& s);
};

/// An Android device entry: the version it is for (Any: every version) and its thresholds.
struct AndroidDevice {
    AndroidOS os = AndroidOS::Any;
    std::shared_ptr<DeviceHardwareSettings> deviceHardware;

    static void Describe(engine::serial::Schema<AndroidDevice>& s);
};

/// An iOS device entry; carried by the policy, not evaluated in this build.
struct IOSDevice {
    IOSOS os = IOSOS::Any;
    std::shared_ptr<DeviceHardwareSettings> deviceHardware;

    static void Describe(engine::serial::Schema<IOSDevice>& s);
};

/// The device policy. Written directly (the in-memory shape) its enumerations are integers.
struct DeviceSettings {
    DeviceType platform = DeviceType::Android;
    /// Evaluated in array order.
    std::vector<AndroidDevice> androidSettings;
    std::vector<IOSDevice> iosSettings;
    /// For a device that no rule classified.
    std::shared_ptr<AdsControl> allDevicesSettings;
    std::shared_ptr<AdsControl> lowEndDeviceSettings;
    std::shared_ptr<AdsControl> limitadsettings;
    /// Applied only by DeviceSettingsManager::ApplyLowMemorySettings.
    std::shared_ptr<AdsControl> lowMemorySettings;

    static void Describe(engine::serial::Schema<DeviceSettings>& s);
};

}  // namespace adpolicy
