/*
 * Builds the device, collector and simulated SDK backends of a run, hands them to the engine as
 * its services, and takes them back out on destruction. The constructor picks a device first, then
 * loads the settings and opens the record file, since the simulators are constructed from these.
 * Registration follows once every backend exists, and the start lines are logged last, from the
 * state the backends then hold. The simulators share one timer object and one record file. The
 * helpers at the top only compose text for those start lines.
 */
#include "app/PlatformServices.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/SandboxFiles.h"
#include "backends/desktop/AllocatorGarbageCollector.h"
#include "backends/desktop/DesktopDeviceInfo.h"
#include "backends/sim/DeviceProfile.h"
#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/MediationSettings.h"
#include "backends/sim/NetworkSwitchDeviceInfo.h"
#include "backends/sim/ProfileDeviceInfo.h"
#include "backends/sim/SimAnalyticsService.h"
#include "backends/sim/SimAndroidBridge.h"
#include "backends/sim/SimAttributionSdk.h"
#include "backends/sim/SimEngineAnalytics.h"
#include "backends/sim/SimMediationSdk.h"
#include "backends/sim/SimNativeAlert.h"
#include "backends/sim/SimRecord.h"
#include "backends/sim/SimRemoteConfigService.h"
#include "backends/sim/SimReviewApi.h"
#include "backends/sim/SimSettings.h"
#include "backends/sim/SimTimers.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/OutsideText.h"
#include "engine/serialization/JsonError.h"

namespace app {
namespace {

// Formats one number through a printf format, which must consume exactly one double: 0.5 with
// "%.2f" gives "0.50". The buffer keeps at most 63 characters, and snprintf cuts longer text
// instead of overrunning it.
std::string Fixed(double value, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

/// The start line of the device in use.
std::string DeviceLine(const platform::DeviceInfo& device, const SandboxFiles& sandbox) {
    // An empty profile path is what selects the machine's own device in the constructor too, so
    // this test and that one must stay in step.
    if (sandbox.deviceProfile.empty()) {
        return "Device: this machine's own figures (--device PROFILE emulates a phone)";
    }
    // The system and model names are free text, so they go through ForLog before they join the
    // line; the figures are formatted here.
    return "Device: profile " + sandbox.deviceProfile.string() + ": " +
           engine::OutsideText::ForLog(device.OperatingSystem()) + ", model " +
           engine::OutsideText::ForLog(device.DeviceModel()) + ", " +
           std::to_string(device.SystemMemorySizeMb()) + " MB, graphics " +
           std::to_string(device.GraphicsMemorySizeMb()) + " MB, battery " +
           Fixed(device.BatteryLevel(), "%.2f") + ", screen " +
           std::to_string(device.ScreenWidth()) + "x" + std::to_string(device.ScreenHeight()) +
           " " + platform::ToString(device.Orientation()) + ", " +
           platform::ToString(device.InternetReachability());
}

/// The start line of the remote configuration in use.
std::string RemoteLine(const platform::sim::SimRemoteConfigService& remote,
                       const SandboxFiles& sandbox) {
    std::string line = "Remote configuration: " + sandbox.remoteSource;
    if (!remote.configFile().empty()) {
        line += " (" + remote.configFile().string() + ")";
    }
    // Tested before the configured outcome: with an unreadable file the line reports the failure
    // and says nothing of latency, values or outcome.
    if (remote.fileError()) {
        return line + ": the file cannot be read, so fetches fail with reason Error";
    }
    const platform::sim::RemoteConfigSettings& settings = remote.settings();
    const std::string after = " after " + Fixed(settings.latencySeconds, "%.2f") + " s";
    // Each case returns a finished sentence. A latency of 0.5 makes the shared part " after 0.50
    // s".
    switch (settings.outcomeAnswer) {
        case platform::LastFetchStatus::Success:
            return line + ": fetches succeed" + after + " with " +
                   std::to_string(remote.valueCount()) + " values";
        // The throttle time is added only when the failure's reason is Throttled; 60 seconds then
        // ends the line with ", throttled for 60 s".
        case platform::LastFetchStatus::Failure:
            return line + ": fetches fail with reason " + settings.failureReason + after +
                   (settings.reasonAnswer == platform::FetchFailureReason::Throttled
                        ? ", throttled for " + Fixed(settings.throttleSeconds, "%.0f") + " s"
                        : std::string());
        // Pending has two forms: with pendingAnswers the fetch ends after the latency and still
        // reports Pending, without it the fetch never ends, so no time is given.
        case platform::LastFetchStatus::Pending:
            return line + (settings.pendingAnswers ? ": fetches end" + after + " still Pending"
                                                   : ": fetches stay pending for ever");
    }
    // Reached only by an outcome outside the three cases; the line then names just the source and
    // its file.
    return line;
}

/// The start line of the remote configuration, and what --remote-set puts over it.
std::string RemoteLineWithOverrides(const platform::sim::SimRemoteConfigService& remote,
                                    const SandboxFiles& sandbox) {
    std::string line = RemoteLine(remote, sandbox);
    if (!remote.overrides().empty()) {
        line += "; overridden by --remote-set:";
        for (const auto& [key, value] : remote.overrides()) {
            line += " " + engine::serial::Excerpt(key) + "=" +
                    engine::serial::Excerpt(value.StringValue());
        }
    }
    return line;
}

}  // namespace

// When anything throws in here the destructor does not run, only the members already made are
// destroyed. The unreadable profile is therefore reported before any service is registered.
PlatformServices::PlatformServices(
    engine::Engine& engine, const std::filesystem::path& dataDir, std::uint64_t seed,
    const SandboxFiles& sandbox, const std::vector<platform::sim::Fault>& faults,
    const std::vector<std::pair<std::string, std::string>>& remoteOverrides) {
    using namespace platform::sim;
    engine::Services& services = engine.services();
    // Unset and empty differ: value_or below falls back to the settings' packages only while this
    // is unset, so an empty list taken from a profile is kept as it is.
    std::optional<std::vector<std::string>> profilePackages;
    if (sandbox.deviceProfile.empty()) {
        device_ = std::make_unique<platform::desktop::DesktopDeviceInfo>(services);
        network_ = std::make_unique<NetworkSwitchDeviceInfo>(*device_);
    } else {
        std::string error;
        std::optional<DeviceProfile> profile = DeviceProfile::Load(sandbox.deviceProfile, error);
        if (!profile) {
            throw std::runtime_error(error);
        }
        // Copied out before the next line moves the profile into its device; read afterwards, the
        // list could already be gone.
        profilePackages = profile->installedPackages;
        profileDevice_ = std::make_unique<ProfileDeviceInfo>(std::move(*profile));
        network_ = std::make_unique<NetworkSwitchDeviceInfo>(*profileDevice_);
    }
    collector_ = std::make_unique<platform::desktop::AllocatorGarbageCollector>();

    std::error_code ec;
    // The error_code overload gives false instead of throwing when the path cannot be examined,
    // and the run line then gets false as well.
    const bool settingsFromFile = std::filesystem::exists(dataDir / SimSettings::kFileName, ec);
    const SimSettings settings = SimSettings::Load(dataDir);
    timers_ = std::make_unique<SimTimers>(engine);
    // Opened before the simulators, with the run line written at once, so that whatever they
    // record comes after the line that begins their run.
    record_ = std::make_shared<JsonLinesFile>(dataDir / SimRecord::kFileName);
    // The run is named by the machine's time: on the virtual clock every run would start at
    // the same moment.
    SimRecord::WriteRunLine(*record_,
                            SimRecord::Run{engine::RealClock().LocalNow(), network_->ProductName(),
                                           network_->AppVersion(), seed, settingsFromFile},
                            settings);
    analytics_ = std::make_unique<SimAnalyticsService>(*timers_, *record_, settings, faults, seed);
    engineAnalytics_ = std::make_unique<SimEngineAnalytics>(*timers_, *record_, settings);
    alerts_ = std::make_unique<SimNativeAlert>(*timers_, *record_, settings.alertDismissSeconds);
    review_ = std::make_unique<SimReviewApi>(
        *timers_, *record_,
        SimReviewApi::Timing{settings.reviewRequestSeconds, settings.reviewLaunchSeconds,
                             settings.reviewRequestFails});
    // A phone's profile names the packages installed on it; the settings' list serves otherwise.
    android_ = std::make_unique<SimAndroidBridge>(
        engine, *record_, profilePackages.value_or(settings.installedPackages));
    // The ad network and the remote backend are reached through the device's network: they
    // see it go and come back as the game does (--device offline, --offline-at).
    mediation_ = std::make_unique<SimMediationSdk>(
        *timers_, *record_, MediationSettings::Load(dataDir), seed, network_.get(), faults);
    attribution_ = std::make_unique<SimAttributionSdk>(engine, *record_, mediation_.get());
    remoteConfig_ = std::make_unique<SimRemoteConfigService>(
        *timers_, *record_, sandbox.remoteConfig, network_.get(), faults, seed);

    // The services get plain pointers while the members keep ownership. Setting them only now
    // means that a throw from a backend's constructor above leaves none of these pointers behind.
    // The device service is the switch, not the device behind it.
    services.Set<platform::DeviceInfo>(network_.get());
    services.Set<platform::GarbageCollector>(collector_.get());
    services.Set<platform::AnalyticsService>(analytics_.get());
    services.Set<platform::EngineAnalytics>(engineAnalytics_.get());
    services.Set<platform::NativeAlert>(alerts_.get());
    services.Set<platform::ReviewApi>(review_.get());
    services.Set<platform::AndroidBridge>(android_.get());
    services.Set<platform::MediationSdk>(mediation_.get());
    services.Set<platform::AttributionSdk>(attribution_.get());
    services.Set<platform::RemoteConfigService>(remoteConfig_.get());

    engine::Log::Info(DeviceLine(*network_, sandbox));
    platform::RemoteValueList overrides;
    // Erasing before appending keeps one entry per key, at the place of its last mention: a=1,
    // b=2, a=3 becomes b=2, a=3.
    for (const auto& override : remoteOverrides) {
        // A later --remote-set of a key wins over an earlier one.
        std::erase_if(overrides,
                      [&override](const auto& entry) { return entry.first == override.first; });
        overrides.emplace_back(override.first, platform::RemoteValue(override.second));
    }
    // Must precede the next log line, which reads the overrides back from the backend to name
    // them.
    remoteConfig_->SetOverrides(std::move(overrides));
    engine::Log::Info(RemoteLineWithOverrides(*remoteConfig_, sandbox));
    // The ad network was given every fault, after those of its settings file: its list is the
    // run's.
    const std::vector<Fault>& inForce = mediation_->faults();
    if (!inForce.empty()) {
        engine::Log::Info("Faults: " + Describe(inForce));
    }
}

// The body runs while all members are still alive, which lets it reach the engine through the
// timers; the engine must therefore outlive this object. The members then go in reverse order of
// declaration.
PlatformServices::~PlatformServices() {
    // Nothing may reach the backends once they are gone.
    engine::Services& services = timers_->engine().services();
    // One null for each service the constructor sets: a service added there needs its line here,
    // or the engine keeps a pointer to a destroyed backend.
    services.Set<platform::DeviceInfo>(nullptr);
    services.Set<platform::GarbageCollector>(nullptr);
    services.Set<platform::AnalyticsService>(nullptr);
    services.Set<platform::EngineAnalytics>(nullptr);
    services.Set<platform::NativeAlert>(nullptr);
    services.Set<platform::ReviewApi>(nullptr);
    services.Set<platform::AndroidBridge>(nullptr);
    services.Set<platform::MediationSdk>(nullptr);
    services.Set<platform::AttributionSdk>(nullptr);
    services.Set<platform::RemoteConfigService>(nullptr);
}

}  // namespace app
