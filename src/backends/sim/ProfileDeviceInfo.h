#pragma once

#include <optional>
#include <string>

#include "backends/sim/DeviceProfile.h"
#include "platform/DeviceInfo.h"

namespace platform::sim {

/// The device information of an emulated phone (--device): every answer comes from a device
/// profile, the same at each query, so a run on a profile classifies the same on any machine.
/// The app's version is the profile's (the build's when the profile leaves it empty); the
/// product name is the build's. SetScreenSleepTimeout is kept (ScreenSleepTimeout) and applies
/// to nothing. Main thread only.
class ProfileDeviceInfo final : public DeviceInfo {
  public:
    explicit ProfileDeviceInfo(DeviceProfile profile);

    std::string OperatingSystem() const override { return profile_.operatingSystem; }
    std::string DeviceModel() const override { return profile_.deviceModel; }
    int SystemMemorySizeMb() const override { return profile_.systemMemoryMb; }
    int GraphicsMemorySizeMb() const override { return profile_.graphicsMemoryMb; }
    float BatteryLevel() const override { return static_cast<float>(profile_.batteryLevel); }
    NetworkReachability InternetReachability() const override {
        return profile_.reachabilityAnswer;
    }
    int ScreenWidth() const override { return profile_.screenWidth; }
    int ScreenHeight() const override { return profile_.screenHeight; }
    ScreenOrientation Orientation() const override { return profile_.orientationAnswer; }
    void SetScreenSleepTimeout(int timeout) override { sleepTimeout_ = timeout; }
    std::string AppVersion() const override;
    std::string ProductName() const override;

    const DeviceProfile& profile() const { return profile_; }
    /// The last timeout set; none before any.
    std::optional<int> ScreenSleepTimeout() const { return sleepTimeout_; }

  private:
    DeviceProfile profile_;
    std::optional<int> sleepTimeout_;
};

}  // namespace platform::sim
