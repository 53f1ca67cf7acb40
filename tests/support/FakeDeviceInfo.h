#pragma once

#include <optional>
#include <string>

#include "platform/DeviceInfo.h"
#include "support/CallRecorder.h"

namespace fakes {

/// A device whose every figure is a public field the test may change at any moment; each
/// query answers the field's value at that moment. Every call, queries included, is recorded
/// in `calls` ("BatteryLevel()", "SetScreenSleepTimeout(-1)"). The defaults describe an
/// ordinary mid-range phone in portrait, online.
class FakeDeviceInfo final : public platform::DeviceInfo {
  public:
    std::string operatingSystem = "Android OS 10 / API-29";
    std::string deviceModel = "Generic Phone";
    int systemMemoryMb = 4096;
    int graphicsMemoryMb = 1024;
    float batteryLevel = 0.8f;
    platform::NetworkReachability reachability =
        platform::NetworkReachability::ReachableViaLocalAreaNetwork;
    int screenWidth = 1080;
    int screenHeight = 2340;
    platform::ScreenOrientation orientation = platform::ScreenOrientation::Portrait;
    std::string appVersion = "1.0.0";
    std::string productName = "webgrab";

    /// Mutable: the const queries are recorded too.
    mutable CallRecorder calls;

    /// The last timeout set; none before any.
    std::optional<int> ScreenSleepTimeout() const { return sleepTimeout_; }

    std::string OperatingSystem() const override {
        calls.Record("OperatingSystem");
        return operatingSystem;
    }
    std::string DeviceModel() const override {
        calls.Record("DeviceModel");
        return deviceModel;
    }
    int SystemMemorySizeMb() const override {
        calls.Record("SystemMemorySizeMb");
        return systemMemoryMb;
    }
    int GraphicsMemorySizeMb() const override {
        calls.Record("GraphicsMemorySizeMb");
        return graphicsMemoryMb;
    }
    float BatteryLevel() const override {
        calls.Record("BatteryLevel");
        return batteryLevel;
    }
    platform::NetworkReachability InternetReachability() const override {
        calls.Record("InternetReachability");
        return reachability;
    }
    int ScreenWidth() const override {
        calls.Record("ScreenWidth");
        return screenWidth;
    }
    int ScreenHeight() const override {
        calls.Record("ScreenHeight");
        return screenHeight;
    }
    platform::ScreenOrientation Orientation() const override {
        calls.Record("Orientation");
        return orientation;
    }
    void SetScreenSleepTimeout(int timeout) override {
        calls.Record("SetScreenSleepTimeout", timeout);
        sleepTimeout_ = timeout;
    }
    std::string AppVersion() const override {
        calls.Record("AppVersion");
        return appVersion;
    }
    std::string ProductName() const override {
        calls.Record("ProductName");
        return productName;
    }

  private:
    std::optional<int> sleepTimeout_;
};

}  // namespace fakes
