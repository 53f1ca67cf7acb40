#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "backends/sim/Faults.h"

namespace engine {
class Engine;
}  // namespace engine
namespace platform::desktop {
class AllocatorGarbageCollector;
class DesktopDeviceInfo;
}  // namespace platform::desktop
namespace platform::sim {
class JsonLinesFile;
class NetworkSwitchDeviceInfo;
class ProfileDeviceInfo;
class SimAnalyticsService;
class SimAttributionSdk;
class SimAndroidBridge;
class SimEngineAnalytics;
class SimMediationSdk;
class SimNativeAlert;
class SimRemoteConfigService;
class SimReviewApi;
class SimTimers;
}  // namespace platform::sim

namespace app {

struct SandboxFiles;

/// The backends of the device and of the outside SDKs, registered with the engine as its
/// services: the device information, the machine's (platform::desktop::DesktopDeviceInfo) or
/// an emulated phone's (platform::sim::ProfileDeviceInfo, --device), behind a network switch
/// (platform::sim::NetworkSwitchDeviceInfo, --offline-at); the C allocator as the collector
/// (platform::desktop::AllocatorGarbageCollector); the simulated analytics, engine analytics,
/// native alerts, review flow and Android bridge, set up by "sim-settings.json" of the data
/// folder; the sandbox ad network behind the mediation SDK, set up by
/// "mediation-settings.json"; the remote-configuration backend answering from a local file
/// (platform::sim::SimRemoteConfigService, --remote); and the install-attribution SDK. They
/// record every call they receive in the data folder's "sim-record.jsonl"
/// (platform::sim::SimRecord; each run begins with its run line). Two information lines at
/// start say which device and which remote configuration the run uses.
class PlatformServices {
  public:
    /// Reads the simulator settings of `dataDir`, appends the run line (with `seed`) to its
    /// record file and registers every service with `engine`, which outlives this. `sandbox`
    /// names the device profile and the remote-configuration file; `faults` go to the
    /// simulators they target (--fault), and one information line lists the faults in force
    /// when there are any; `remoteOverrides` (--remote-set) go to the remote-configuration
    /// backend, and the remote configuration's start line names them. Throws std::runtime_error
    /// when the device profile cannot be read.
    PlatformServices(engine::Engine& engine, const std::filesystem::path& dataDir,
                     std::uint64_t seed, const SandboxFiles& sandbox,
                     const std::vector<platform::sim::Fault>& faults = {},
                     const std::vector<std::pair<std::string, std::string>>& remoteOverrides = {});
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    /// The sandbox ad network behind the MediationSdk service: what it has on screen.
    platform::sim::SimMediationSdk& mediation() { return *mediation_; }
    /// The simulated analytics behind the AnalyticsService service.
    platform::sim::SimAnalyticsService& analytics() { return *analytics_; }
    const platform::sim::SimRemoteConfigService& remoteConfig() const { return *remoteConfig_; }
    /// The remote-configuration backend, for the overrides edited during the run.
    platform::sim::SimRemoteConfigService& remoteConfig() { return *remoteConfig_; }
    /// The simulated native alerts behind the NativeAlert service: what they have on screen.
    platform::sim::SimNativeAlert& alerts() { return *alerts_; }
    /// The switch in front of the device's network (the DeviceInfo service).
    platform::sim::NetworkSwitchDeviceInfo& network() { return *network_; }
    /// The record file the simulators write to, shared so that its count of lost lines can
    /// be read after the simulators' last records, written as they go.
    std::shared_ptr<const platform::sim::JsonLinesFile> record() const { return record_; }
    /// The same file, for the app's own lines (the ad controller's decisions).
    platform::sim::JsonLinesFile& recordFile() { return *record_; }

  private:
    // One of the two devices is made; the switch in front of it is the service.
    std::unique_ptr<platform::desktop::DesktopDeviceInfo> device_;
    std::unique_ptr<platform::sim::ProfileDeviceInfo> profileDevice_;
    std::unique_ptr<platform::sim::NetworkSwitchDeviceInfo> network_;
    std::unique_ptr<platform::desktop::AllocatorGarbageCollector> collector_;
    // The timers and the record file outlive the simulators that use them.
    std::unique_ptr<platform::sim::SimTimers> timers_;
    std::shared_ptr<platform::sim::JsonLinesFile> record_;
    std::unique_ptr<platform::sim::SimAnalyticsService> analytics_;
    std::unique_ptr<platform::sim::SimEngineAnalytics> engineAnalytics_;
    std::unique_ptr<platform::sim::SimNativeAlert> alerts_;
    std::unique_ptr<platform::sim::SimReviewApi> review_;
    std::unique_ptr<platform::sim::SimAndroidBridge> android_;
    std::unique_ptr<platform::sim::SimMediationSdk> mediation_;
    // Listens to the mediation SDK: made after it, gone before it.
    std::unique_ptr<platform::sim::SimAttributionSdk> attribution_;
    std::unique_ptr<platform::sim::SimRemoteConfigService> remoteConfig_;
};

}  // namespace app
