#pragma once

#include <string>

#include "platform/DeviceInfo.h"

namespace platform::sim {

/// Another device's information with a network switch in front of it: while the switch is off
/// (SetOffline(true)) the reachability answers NotReachable, as a phone in a tunnel or in
/// flight mode would; every other query, and the reachability while on, is the inner
/// device's. The headless runner turns it on the run's clock (--offline-at). Main thread only;
/// the inner device outlives it.
class NetworkSwitchDeviceInfo final : public DeviceInfo {
  public:
    explicit NetworkSwitchDeviceInfo(DeviceInfo& inner) : inner_(inner) {}

    /// Cuts the network (true) or gives it back (false).
    void SetOffline(bool offline) { offline_ = offline; }
    bool offline() const { return offline_; }
    DeviceInfo& inner() const { return inner_; }

    std::string OperatingSystem() const override { return inner_.OperatingSystem(); }
    std::string DeviceModel() const override { return inner_.DeviceModel(); }
    int SystemMemorySizeMb() const override { return inner_.SystemMemorySizeMb(); }
    int GraphicsMemorySizeMb() const override { return inner_.GraphicsMemorySizeMb(); }
    float BatteryLevel() const override { return inner_.BatteryLevel(); }
    NetworkReachability InternetReachability() const override {
        return offline_ ? NetworkReachability::NotReachable : inner_.InternetReachability();
    }
    int ScreenWidth() const override { return inner_.ScreenWidth(); }
    int ScreenHeight() const override { return inner_.ScreenHeight(); }
    ScreenOrientation Orientation() const override { return inner_.Orientation(); }
    void SetScreenSleepTimeout(int timeout) override { inner_.SetScreenSleepTimeout(timeout); }
    std::string AppVersion() const override { return inner_.AppVersion(); }
    std::string ProductName() const override { return inner_.ProductName(); }

  private:
    DeviceInfo& inner_;
    bool offline_ = false;
};

}  // namespace platform::sim
