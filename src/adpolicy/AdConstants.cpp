/*
 * Answers whether ads and menus may be shown, from integer flags and a session count in the
 * preferences store, and answers questions about the network and installed packages through the
 * platform services. Services are looked up through the current engine at the time of the call, so
 * an engine with the needed service must exist first. The methods that switch a flag save the
 * store at once, and those that switch one off then take down the standard banner.
 */
#include "adpolicy/AdConstants.h"

#include <cstdint>
#include <limits>
#include <memory>

#include "adpolicy/AdSwitchRules.h"
#include "ads/AdController.h"
#include "engine/Engine.h"
#include "platform/AndroidBridge.h"
#include "platform/DeviceInfo.h"
#include "platform/PrefsStore.h"

#ifndef WEBGRAB_PACKAGE_NAME
#error "WEBGRAB_PACKAGE_NAME is a build setting: configure with CMake (-DWEBGRAB_PACKAGE_NAME=...)"
#endif

namespace adpolicy {
namespace {

platform::PrefsStore& Prefs() {
    return engine::Engine::Current().services().Require<platform::PrefsStore>();
}

/// `object`, or a JavaException naming what came back as a Java null, as the Java side raises
/// a NullPointerException when a method is called on null.
std::shared_ptr<platform::JavaObject> NotNull(std::shared_ptr<platform::JavaObject> object,
                                              const char* what) {
    if (!object) {
        throw platform::JavaException(std::string("java.lang.NullPointerException: ") + what +
                                      " is null");
    }
    return object;
}

}  // namespace

std::string AdConstants::DefaultPackageName() {
    return WEBGRAB_PACKAGE_NAME;
}

void AdConstants::ResetToInitialValues() {
    // Resets the in-memory state here and in the switch rules; the stored flags and session count
    // are left alone.
    state_ = State{};
    AdSwitchRules::Reset();
}

bool AdConstants::GetInternetStatus() {
    return isInternetReachable();
}

bool AdConstants::isInternetReachable() {
    const platform::NetworkReachability reachability =
        engine::Engine::Current().services().Require<platform::DeviceInfo>().InternetReachability();
    // Any reachability other than these two values counts as offline. No request is sent from here
    // to test the connection.
    return reachability == platform::NetworkReachability::ReachableViaCarrierDataNetwork ||
           reachability == platform::NetworkReachability::ReachableViaLocalAreaNetwork;
}

// True when the session count is a multiple of firstAppOpenSession: with 3, at counts 0, 3 and 6.
// Zero is handled apart, since a remainder by zero is undefined, and then allows only count 0.
bool AdConstants::CanShowFirstAppOpen() {
    const int count = getGameSession();
    if (firstAppOpenSession == 0) {
        return count == 0;
    }
    // In 64 bits the remainder cannot overflow (the lowest int divided by -1 would in 32).
    return static_cast<std::int64_t>(count) % static_cast<std::int64_t>(firstAppOpenSession) == 0;
}

int AdConstants::getGameSession() {
    return Prefs().GetInt(kGameSessionKey, 0);
}

// A missing key reads as 0, so the first call stores 1. Before that call CanShowFirstAppOpen sees
// 0 and answers true.
void AdConstants::CountGameSession() {
    platform::PrefsStore& prefs = Prefs();
    const int count = prefs.GetInt(kGameSessionKey, 0);
    // NOTE: the count stops at the largest int instead of overflowing.
    prefs.SetInt(kGameSessionKey, count < std::numeric_limits<int>::max() ? count + 1 : count);
}

// A missing key reads as 1, so ads are on until disableAds stores 0; any stored value other than 1
// also means off. The two menu checks below follow the same rule.
bool AdConstants::shouldDisplayAds() {
    return Prefs().GetInt(kAdsKey, 1) == 1;
}

bool AdConstants::shouldDisplayRateMenu() {
    return Prefs().GetInt(kRateKey, 1) == 1;
}

bool AdConstants::shouldDisplayCPMenu() {
    return Prefs().GetInt(kCpMenuKey, 1) == 1;
}

namespace {

/// Takes the standard banner off the screen at once when the ad controller exists.
void HideStandardBanner() {
    if (ads::AdController::instance) {
        ads::AdController::instance->DestroyBannerAd(ads::AdController::BannerAdTypes::BANNER);
    }
}

}  // namespace

void AdConstants::disableAds() {
    platform::PrefsStore& prefs = Prefs();
    prefs.SetInt(kAdsKey, 0);
    prefs.Save();
    // Comes after the flag is stored, so code that asks shouldDisplayAds during the teardown
    // already gets false.
    HideStandardBanner();
}

// Restores the flag alone; no banner is requested here.
void AdConstants::EnableAds() {
    platform::PrefsStore& prefs = Prefs();
    prefs.SetInt(kAdsKey, 1);
    prefs.Save();
}

// Changes the rate flag, not the ads flag, so shouldDisplayAds keeps its answer even though the
// banner on screen is taken down.
void AdConstants::userHasRatedApp() {
    platform::PrefsStore& prefs = Prefs();
    prefs.SetInt(kRateKey, 0);
    prefs.Save();
    HideStandardBanner();
}

// Walks from the current activity to its package manager and searches the installed packages for
// an exact name match. A package that is not found gives false, but a Java null at any step raises
// JavaException, so callers must be ready for both.
bool AdConstants::checkPackageAppIsPresent(const std::string& package) {
    platform::AndroidBridge& bridge =
        engine::Engine::Current().services().Require<platform::AndroidBridge>();
    auto activity = NotNull(bridge.GetStaticObject(platform::AndroidBridge::kPlayerClassName,
                                                   platform::AndroidBridge::kCurrentActivityField),
                            "currentActivity");
    auto packageManager =
        NotNull(activity->CallObject("getPackageManager", {}), "getPackageManager()");
    // The explicit 32-bit type matches the Java int that the method takes for its flags.
    auto packages = NotNull(packageManager->CallObject("getInstalledPackages", {std::int32_t{0}}),
                            "getInstalledPackages(0)");
    const std::int32_t count = packages->CallInt("size", {});
    for (std::int32_t i = 0; i < count; ++i) {
        // A null record ends the search with an exception instead of being skipped.
        auto record = NotNull(packages->CallObject("get", {i}), "an installed package record");
        if (record->GetStringField("packageName") == package) {
            return true;
        }
    }
    return false;
}

bool AdConstants::IsCurrentPackageAvailable(const std::string& packageName) {
    return checkPackageAppIsPresent(packageName);
}

// Wraps the text in rich-text tags. The bold pair sits inside the colour pair, so it must close
// first; text and colour are inserted as given.
std::string AdConstants::Colorize(const std::string& text, const std::string& color, bool bold) {
    std::string out = "<color=" + color + ">";
    if (bold) {
        out += "<b>";
    }
    out += text;
    if (bold) {
        out += "</b>";
    }
    out += "</color>";
    return out;
}

}  // namespace adpolicy
