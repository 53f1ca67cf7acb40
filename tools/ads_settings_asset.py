"""The device-policy template (AdsSettings) and the component that applies it.

The template's AdsSettings carries the policy in its in-memory shape: "platform" and each "os"
are integers (DeviceType, AndroidOS), entries carry no entry-level battery threshold. At start-up
DeviceSettingsManager copies the template, writes this policy out as its document when no other
document is configured, and classifies the device against it.
"""

PATH = "AdsSettings"

# DeviceType and AndroidOS values.
ANDROID = 0
ANY = 0
ANDROID_8_0 = 6


def flags(low_end=False, limit_ads=False):
    return {"lowEndDevice": low_end, "limitAds": limit_ads}


def hardware(system_mb, graphics_mb, battery_percent, on_memory, on_graphics, on_battery):
    return {
        "threshold_SystemMemory": system_mb, "onLowMemorySettings": on_memory,
        "threshold_GraphicsMemory": graphics_mb, "onlowGraphicsMemorySettings": on_graphics,
        "threshold_BatteryLevel": battery_percent, "onLowBatterySettings": on_battery,
    }


def ads_control(ad_delay, banner, adaptive_banner, native, static_ad, interstitial, rewarded,
                rewarded_interstitial, applovin_app_open, admob_app_open):
    return {
        "AdDelay": ad_delay, "firstAppOpenAdSession": 2, "showAppOpenAfterEveryAd": False,
        "banner": banner, "adaptiveBanner": adaptive_banner, "native": native,
        "staticAd": static_ad, "interstitialAd": interstitial, "RewardedAd": rewarded,
        "RewardedInterstitialAd": rewarded_interstitial,
        "ApplovinAppOpenAd": applovin_app_open, "AdmobAppOpenAd": admob_app_open,
    }


def device_settings():
    """The configured policy.

    Any version: at or below 2 GB of memory or 512 MB of graphics memory the device is low-end,
    at or below 20 % charge it gets limited ads. Android 8.0 devices count as low-end up to
    3 GB of memory and 1 GB of graphics memory. A low-end device keeps only the full-screen
    formats, with a longer pause between them; limited ads drop the MREC and the app-open ad.
    """
    return {
        "platform": ANDROID,
        "androidSettings": [
            {"os": ANY, "deviceHardware": hardware(
                2048, 512, 20, flags(low_end=True), flags(low_end=True), flags(limit_ads=True))},
            {"os": ANDROID_8_0, "deviceHardware": hardware(
                3072, 1024, 20, flags(low_end=True), flags(low_end=True), flags(limit_ads=True))},
        ],
        "iosSettings": [],
        "allDevicesSettings": ads_control(30, True, True, True, True, True, True, True, True,
                                          True),
        "lowEndDeviceSettings": ads_control(60, False, False, False, True, True, True, True,
                                            False, False),
        "limitadsettings": ads_control(45, True, True, False, True, True, True, True, False,
                                       False),
        "lowMemorySettings": ads_control(60, True, True, False, False, True, True, False, False,
                                         False),
    }


def low_end_devices():
    return {"Devices": ["Vivo 2007", "OPPO CPH1853"]}


def ads_settings_template(component):
    """The template file; `component` is make_assets.component."""
    return {"kind": "template", "root": {"name": "AdsSettings", "components": [
        component("AdsSettings", {"deviceSettings": device_settings(),
                                  "lowEndDevices": low_end_devices()})]}}


def device_settings_manager(component, asset):
    """The component for the persistent object of the splash scene."""
    return component("DeviceSettingsManager", {"_adsSettingsTemplate": asset(PATH),
                                               "deviceSettingsJson": "",
                                               "applyLowEndDevicesAtStart": True})
