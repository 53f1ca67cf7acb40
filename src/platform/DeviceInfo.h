#pragma once

#include <string>

// Device and app information: what the operating system and the engine report about this
// device, its screen, its network and the app, plus the screen sleep setting.
//
// Threads: called on the main thread; it has no callbacks.
//
// What it does not do: it caches nothing but the reachability answer, which a backend may keep
// for a moment (the desktop's for half a second; every other query asks afresh, so a changed
// battery shows at the next query), it tests no server (reachability only says whether a route
// exists), and it has no notifications of changes.

namespace platform {

/// The operating system's network reachability; the values are fixed.
enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

/// The screen's current orientation.
enum class ScreenOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
};

const char* ToString(NetworkReachability reachability);
const char* ToString(ScreenOrientation orientation);

class DeviceInfo {
  public:
    /// Screen sleep timeouts for SetScreenSleepTimeout besides a positive number of seconds.
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    virtual ~DeviceInfo() = default;

    /// The operating system with its version, e.g. "Android OS 10 / API-29 (QP1A.190711)".
    virtual std::string OperatingSystem() const = 0;
    /// The device model, e.g. "OPPO CPH1853".
    virtual std::string DeviceModel() const = 0;
    /// Megabytes of system memory.
    virtual int SystemMemorySizeMb() const = 0;
    /// Megabytes of graphics memory.
    virtual int GraphicsMemorySizeMb() const = 0;
    /// Battery charge as a fraction 0..1; negative when the device cannot tell.
    virtual float BatteryLevel() const = 0;
    virtual NetworkReachability InternetReachability() const = 0;
    /// Pixels.
    virtual int ScreenWidth() const = 0;
    /// Pixels.
    virtual int ScreenHeight() const = 0;
    virtual ScreenOrientation Orientation() const = 0;

    /// Seconds of inactivity before the screen dims, or kNeverSleep, or kSystemSetting.
    /// Holds for the rest of the run or until set again.
    virtual void SetScreenSleepTimeout(int timeout) = 0;

    /// The app's version string, e.g. "1.4.2".
    virtual std::string AppVersion() const = 0;
    /// The app's product name as the user sees it.
    virtual std::string ProductName() const = 0;
};

}  // namespace platform
