/*
 * Answers the two queries of the emulated phone that need values set by the build; the others read
 * the profile in the header.
 */
#include "backends/sim/ProfileDeviceInfo.h"

#include <utility>

#ifndef WEBGRAB_VERSION
#error "WEBGRAB_VERSION (the project version) is set by the build"
#endif
#ifndef WEBGRAB_PRODUCT_NAME
#error "WEBGRAB_PRODUCT_NAME (the project name) is set by the build"
#endif

namespace platform::sim {

ProfileDeviceInfo::ProfileDeviceInfo(DeviceProfile profile) : profile_(std::move(profile)) {}

std::string ProfileDeviceInfo::AppVersion() const {
    // Tested at each call, so the stored profile keeps its empty version.
    return profile_.appVersion.empty() ? std::string(WEBGRAB_VERSION) : profile_.appVersion;
}

std::string ProfileDeviceInfo::ProductName() const {
    return WEBGRAB_PRODUCT_NAME;
}

}  // namespace platform::sim
