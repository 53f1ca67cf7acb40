#include "adpolicy/DeviceSettings.h"

#include "engine/serialization/Schema.h"

namespace adpolicy {

void AdsControl::Describe(engine::serial::Schema<AdsControl>& s) {
    s.Field("AdDelay", &AdsControl::AdDelay)
        .Field("firstAppOpenAdSession", &AdsControl::firstAppOpenAdSession)
        .Field("showAppOpenAfterEveryAd", &AdsControl::showAppOpenAfterEveryAd)
        .Field("banner", &AdsControl::banner)
        .Field("adaptiveBanner", &AdsControl::adaptiveBanner)
        .Field("native", &AdsControl::native)
        .Field("staticAd", &AdsControl::staticAd)
        .Field("interstitialAd", &AdsControl::interstitialAd)
        .Field("RewardedAd", &AdsControl::RewardedAd)
        .Field("RewardedInterstitialAd", &AdsControl::RewardedInterstitialAd)
        .Field("ApplovinAppOpenAd", &AdsControl::ApplovinAppOpenAd)
        .Field("AdmobAppOpenAd", &AdsControl::AdmobAppOpenAd);
}

void DeviceLowMemorySettings::Describe(engine::serial::Schema<DeviceLowMemorySettings>& s) {
    s.Field("lowEndDevice", &DeviceLowMemorySettings::lowEndDevice)
        .Field("limitAds", &DeviceLowMemorySettings::limitAds);
}

void DeviceHardwareSettings::Describe(engine::serial::Schema<DeviceHardwareSettings>& s) {
    s.Field("threshold_SystemMemory", &DeviceHardwareSettings::threshold_SystemMemory)
        .Field("onLowMemorySettings", &DeviceHardwareSettings::onLowMemorySettings)
        .Field("threshold_GraphicsMemory", &DeviceHardwareSettings::threshold_GraphicsMemory)
        .Field("onlowGraphicsMemorySettings", &DeviceHardwareSettings::onlowGraphicsMemorySettings)
        .Field("threshold_BatteryLevel", &DeviceHardwareSettings::threshold_BatteryLevel)
        .Field("onLowBatterySettings", &DeviceHardwareSettings::onLowBatterySettings);
}

void AndroidDevice::Describe(engine::serial::Schema<AndroidDevice>& s) {
    s.Field("os", &AndroidDevice::os).Field("deviceHardware", &AndroidDevice::deviceHardware);
}

void IOSDevice::Describe(engine::serial::Schema<IOSDevice>& s) {
    s.Field("os", &IOSDevice::os).Field("deviceHardware", &IOSDevice::deviceHardware);
}

void DeviceSettings::Describe(engine::serial::Schema<DeviceSettings>& s) {
    s.Field("platform", &DeviceSettings::platform)
        .Field("androidSettings", &DeviceSettings::androidSettings)
        .Field("iosSettings", &DeviceSettings::iosSettings)
        .Field("allDevicesSettings", &DeviceSettings::allDevicesSettings)
        .Field("lowEndDeviceSettings", &DeviceSettings::lowEndDeviceSettings)
        .Field("limitadsettings", &DeviceSettings::limitadsettings)
        .Field("lowMemorySettings", &DeviceSettings::lowMemorySettings);
}

}  // namespace adpolicy
