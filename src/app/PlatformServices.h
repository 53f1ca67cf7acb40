#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace engine {
class Engine;
}  // namespace engine
namespace platform::desktop {
class AllocatorGarbageCollector;
class DesktopDeviceInfo;
}  // namespace platform::desktop
namespace platform::sim {
class JsonLinesFile;
class SimAnalyticsService;
class SimAndroidBridge;
class SimEngineAnalytics;
class SimMediationSdk;
class SimNativeAlert;
class SimReviewApi;
class SimTimers;
}  // namespace platform::sim

namespace app {

/// The backends of the device and of the outside SDKs, registered with the engine as its
/// services: the machine's device information (platform::desktop::DesktopDeviceInfo), the C
/// allocator as the collector (platform::desktop::AllocatorGarbageCollector), and the simulated
/// analytics, engine analytics, native alerts, review flow and Android bridge, set up by
/// "sim-settings.json" of the data folder, and the sandbox ad network behind the mediation SDK,
/// set up by "mediation-settings.json"; they record every call they receive in the data
/// folder's "sim-record.jsonl" (platform::sim::SimRecord; each run begins with its run line).
///
/// The simulators of remote configuration and install attribution are not written yet: one
/// information line at start names them (kNotYetProvided), and the game runs without fetched
/// remote values and attribution.
class PlatformServices {
  public:
    /// The platform interfaces this build has no backend for yet.
    static constexpr const char* kNotYetProvided[] = {"RemoteConfigService", "AttributionSdk"};

    /// Reads the simulator settings of `dataDir`, appends the run line (with `seed`) to its
    /// record file and registers every service with `engine`, which outlives this.
    PlatformServices(engine::Engine& engine, const std::filesystem::path& dataDir,
                     std::uint64_t seed);
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    /// The sandbox ad network behind the MediationSdk service: what it has on screen.
    platform::sim::SimMediationSdk& mediation() { return *mediation_; }
    /// The simulated native alerts behind the NativeAlert service: what they have on screen.
    platform::sim::SimNativeAlert& alerts() { return *alerts_; }

  private:
    std::unique_ptr<platform::desktop::DesktopDeviceInfo> device_;
    std::unique_ptr<platform::desktop::AllocatorGarbageCollector> collector_;
    // The timers and the record file outlive the simulators that use them.
    std::unique_ptr<platform::sim::SimTimers> timers_;
    std::unique_ptr<platform::sim::JsonLinesFile> record_;
    std::unique_ptr<platform::sim::SimAnalyticsService> analytics_;
    std::unique_ptr<platform::sim::SimEngineAnalytics> engineAnalytics_;
    std::unique_ptr<platform::sim::SimNativeAlert> alerts_;
    std::unique_ptr<platform::sim::SimReviewApi> review_;
    std::unique_ptr<platform::sim::SimAndroidBridge> android_;
    std::unique_ptr<platform::sim::SimMediationSdk> mediation_;
};

}  // namespace app
