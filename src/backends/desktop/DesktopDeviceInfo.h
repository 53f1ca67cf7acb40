#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/DeviceInfo.h"

namespace engine {
class Services;
}  // namespace engine

namespace platform::desktop {

/// The device information of the desktop build: the figures of the machine the game runs on,
/// read afresh from the kernel's files at each query. It sends nothing over the network.
///
/// - OperatingSystem: the kernel's type and release and the distribution's name,
///   "Linux 6.1.0-18-amd64 / Debian GNU/Linux 12 (bookworm)" (/proc/sys/kernel/ostype and
///   osrelease, the figures uname reports; PRETTY_NAME of /etc/os-release, else
///   /usr/lib/os-release). No file: "Linux".
/// - DeviceModel: the firmware's maker and product ("LENOVO 20XWCTO1WW", /sys/class/dmi/id), else
///   the board's model (/proc/device-tree/model), else "Linux machine".
/// - SystemMemorySizeMb: MemTotal of /proc/meminfo in MiB; 0 when unreadable.
/// - GraphicsMemorySizeMb: the largest VRAM a graphics card reports
///   (/sys/class/drm/cardN/device/mem_info_vram_total). Where none does (integrated and
///   software renderers draw from system memory, and some drivers do not tell), the system
///   memory figure.
/// - BatteryLevel: the mean charge of the machine's batteries (/sys/class/power_supply entries
///   of type Battery; batteries of attached devices, scope Device, and empty slots are left
///   out). A machine without a battery runs on mains power and answers 1 (never low); a
///   battery whose charge cannot be read answers -1 (cannot tell).
/// - InternetReachability: whether a default route exists (/proc/net/route, /proc/net/ipv6_route)
///   on an interface that is not down (/sys/class/net/IF/operstate): through a mobile-broadband
///   interface (wwan*, wwp*, rmnet*) only, ReachableViaCarrierDataNetwork; through any other,
///   ReachableViaLocalAreaNetwork; none, NotReachable. Loopback and reject routes do not
///   count. As on a phone, a route says nothing of whether a server answers. The answer is
///   kept for up to `reachabilityMaxAge` (half a second by default; timed on the machine's
///   monotonic clock at the kernel's tick, a few milliseconds): the connectivity watch asks
///   every frame, and reading the route tables and interfaces costs far more than a frame's own
///   work. A change of the network shows within that time.
/// - ScreenWidth, ScreenHeight, Orientation: the window's viewport when the engine has a
///   RenderBackend service with a viewport, else a 720x1280 phone screen (kDefaultScreenWidth,
///   kDefaultScreenHeight); Portrait when the screen is at least as tall as wide, else
///   LandscapeLeft.
/// - SetScreenSleepTimeout: kept (ScreenSleepTimeout) and not applied: the desktop's screen
///   saver belongs to the user's settings.
/// - AppVersion, ProductName: the build's project version and name.
///
/// Main thread only.
class DesktopDeviceInfo final : public DeviceInfo {
  public:
    static constexpr int kDefaultScreenWidth = 720;
    static constexpr int kDefaultScreenHeight = 1280;
    static constexpr std::chrono::milliseconds kReachabilityMaxAge{500};

    /// The window's viewport is looked up in `services` at each query; it outlives this.
    /// `root` is the folder the machine's files are read under: "/" for this machine, a folder
    /// laid out the same way in tests.
    /// `reachabilityMaxAge` is how long a reachability answer is kept (zero: none is kept).
    explicit DesktopDeviceInfo(
        const engine::Services& services, std::filesystem::path root = "/",
        std::chrono::steady_clock::duration reachabilityMaxAge = kReachabilityMaxAge);

    std::string OperatingSystem() const override;
    std::string DeviceModel() const override;
    int SystemMemorySizeMb() const override;
    int GraphicsMemorySizeMb() const override;
    float BatteryLevel() const override;
    NetworkReachability InternetReachability() const override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    ScreenOrientation Orientation() const override;
    void SetScreenSleepTimeout(int timeout) override { sleepTimeout_ = timeout; }
    std::string AppVersion() const override;
    std::string ProductName() const override;

    /// The last timeout set; none before any.
    std::optional<int> ScreenSleepTimeout() const { return sleepTimeout_; }

  private:
    /// The text of the file at `relative` under the root; none when it cannot be read.
    std::optional<std::string> Read(const std::filesystem::path& relative) const;
    /// The viewport size, or the default screen.
    void ScreenSize(int& width, int& height) const;
    bool InterfaceIsDown(const std::string& name) const;
    /// The reachability read from the machine's files now.
    NetworkReachability ReadReachability() const;

    const engine::Services& services_;
    std::filesystem::path root_;
    std::optional<int> sleepTimeout_;
    std::chrono::steady_clock::duration reachabilityMaxAge_;
    // The last reachability answer and when it was read (the machine's monotonic clock, at
    // its tick: the game's virtual clock may run far faster than the machine's network
    // changes).
    mutable std::optional<NetworkReachability> reachability_;
    mutable std::chrono::steady_clock::time_point reachabilityReadAt_{};
};

}  // namespace platform::desktop
