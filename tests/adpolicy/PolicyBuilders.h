/*
 * Builds policy data in memory for tests: device entries with memory, graphics and battery
 * thresholds, ad-format sets, and a whole DeviceSettings made from them. Flag objects go into
 * entries, entries go into a policy, and the policy adds four ad sets that all derive from one
 * fully enabled set. Sets and flag objects are newly allocated on each call, so a test may alter
 * one without touching another.
 */
#pragma once

#include <memory>

#include "adpolicy/DeviceSettings.h"

// Small policies for the device-policy tests. Each set has its own AdDelay, so a test can tell
// from AdConstants::adDelay which set was applied last.

namespace adpolicy_test {

using adpolicy::AdsControl;
using adpolicy::AndroidDevice;
using adpolicy::AndroidOS;
using adpolicy::DeviceHardwareSettings;
using adpolicy::DeviceLowMemorySettings;
using adpolicy::DeviceSettings;

constexpr int kAllDevicesDelay = 30;
constexpr int kLowEndDelay = 60;
constexpr int kLimitAdsDelay = 45;
constexpr int kLowMemoryDelay = 90;

inline std::shared_ptr<DeviceLowMemorySettings> Flags(bool lowEnd, bool limitAds) {
    auto flags = std::make_shared<DeviceLowMemorySettings>();
    flags->lowEndDevice = lowEnd;
    flags->limitAds = limitAds;
    return flags;
}
inline std::shared_ptr<DeviceLowMemorySettings> LowEnd() {
    return Flags(true, false);
}
inline std::shared_ptr<DeviceLowMemorySettings> Limit() {
    return Flags(false, true);
}
// Gives a rule a settings object with both flags false, which is not the same as a null settings
// pointer.
inline std::shared_ptr<DeviceLowMemorySettings> Nothing() {
    return Flags(false, false);
}

/// An entry whose rules raise `onMemory`, `onGraphics` and `onBattery`.
inline AndroidDevice Entry(AndroidOS os, int systemMb, int graphicsMb, int batteryPercent,
                           std::shared_ptr<DeviceLowMemorySettings> onMemory = LowEnd(),
                           std::shared_ptr<DeviceLowMemorySettings> onGraphics = LowEnd(),
                           std::shared_ptr<DeviceLowMemorySettings> onBattery = Limit()) {
    // Default flag arguments are evaluated on each call, so two entries share flag objects only if
    // the caller passes the same pointer to both.
    AndroidDevice entry;
    entry.os = os;
    entry.deviceHardware = std::make_shared<DeviceHardwareSettings>();
    entry.deviceHardware->threshold_SystemMemory = systemMb;
    entry.deviceHardware->onLowMemorySettings = std::move(onMemory);
    entry.deviceHardware->threshold_GraphicsMemory = graphicsMb;
    entry.deviceHardware->onlowGraphicsMemorySettings = std::move(onGraphics);
    entry.deviceHardware->threshold_BatteryLevel = batteryPercent;
    entry.deviceHardware->onLowBatterySettings = std::move(onBattery);
    return entry;
}

inline std::shared_ptr<AdsControl> AllOn(int delay) {
    auto set = std::make_shared<AdsControl>();
    set->AdDelay = delay;
    // The narrower sets start from this one, so they all carry session 2 and cannot be told apart
    // by it.
    set->firstAppOpenAdSession = 2;
    set->banner = set->adaptiveBanner = set->native = set->staticAd = true;
    set->interstitialAd = set->RewardedAd = set->RewardedInterstitialAd = true;
    set->ApplovinAppOpenAd = set->AdmobAppOpenAd = true;
    return set;
}

/// Full-screen formats only.
inline std::shared_ptr<AdsControl> FullScreenOnly(int delay) {
    auto set = AllOn(delay);
    // staticAd stays on here, next to the interstitial and the two rewarded formats.
    set->banner = set->adaptiveBanner = set->native = false;
    set->ApplovinAppOpenAd = set->AdmobAppOpenAd = false;
    return set;
}

/// Everything but the MREC and the app-open ads.
inline std::shared_ptr<AdsControl> NoMrecNoAppOpen(int delay) {
    auto set = AllOn(delay);
    // Both banner flags stay on, which separates this set from the full-screen one.
    set->native = false;
    set->ApplovinAppOpenAd = set->AdmobAppOpenAd = false;
    return set;
}

/// The given entries with the four distinguishable sets.
inline DeviceSettings Policy(std::vector<AndroidDevice> entries) {
    DeviceSettings policy;
    policy.androidSettings = std::move(entries);
    policy.allDevicesSettings = AllOn(kAllDevicesDelay);
    policy.lowEndDeviceSettings = FullScreenOnly(kLowEndDelay);
    policy.limitadsettings = NoMrecNoAppOpen(kLimitAdsDelay);
    policy.lowMemorySettings = FullScreenOnly(kLowMemoryDelay);
    // Without this the low-memory set would differ from the low-end one only in its delay, 90
    // against 60. Each has its own object, so the low-end set keeps the format.
    policy.lowMemorySettings->RewardedInterstitialAd = false;
    return policy;
}

}  // namespace adpolicy_test
