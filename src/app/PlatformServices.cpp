#include "app/PlatformServices.h"

#include <string>
#include <system_error>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/desktop/AllocatorGarbageCollector.h"
#include "platform/desktop/DesktopDeviceInfo.h"
#include "platform/sim/JsonLinesFile.h"
#include "platform/sim/MediationSettings.h"
#include "platform/sim/SimAnalyticsService.h"
#include "platform/sim/SimAndroidBridge.h"
#include "platform/sim/SimEngineAnalytics.h"
#include "platform/sim/SimMediationSdk.h"
#include "platform/sim/SimNativeAlert.h"
#include "platform/sim/SimRecord.h"
#include "platform/sim/SimReviewApi.h"
#include "platform/sim/SimSettings.h"
#include "platform/sim/SimTimers.h"

namespace app {

PlatformServices::PlatformServices(engine::Engine& engine, const std::filesystem::path& dataDir,
                                   std::uint64_t seed) {
    using namespace platform::sim;
    engine::Services& services = engine.services();
    device_ = std::make_unique<platform::desktop::DesktopDeviceInfo>(services);
    collector_ = std::make_unique<platform::desktop::AllocatorGarbageCollector>();

    std::error_code ec;
    const bool settingsFromFile = std::filesystem::exists(dataDir / SimSettings::kFileName, ec);
    const SimSettings settings = SimSettings::Load(dataDir);
    timers_ = std::make_unique<SimTimers>(engine);
    record_ = std::make_unique<JsonLinesFile>(dataDir / SimRecord::kFileName);
    // The run is named by the machine's time: on the virtual clock every run would start at
    // the same moment.
    SimRecord::WriteRunLine(*record_,
                            SimRecord::Run{engine::RealClock().LocalNow(), device_->ProductName(),
                                           device_->AppVersion(), seed, settingsFromFile},
                            settings);
    analytics_ = std::make_unique<SimAnalyticsService>(*timers_, *record_, settings);
    engineAnalytics_ = std::make_unique<SimEngineAnalytics>(*timers_, *record_, settings);
    alerts_ = std::make_unique<SimNativeAlert>(*timers_, *record_, settings.alertDismissSeconds);
    review_ = std::make_unique<SimReviewApi>(
        *timers_, *record_,
        SimReviewApi::Timing{settings.reviewRequestSeconds, settings.reviewLaunchSeconds,
                             settings.reviewRequestFails});
    android_ = std::make_unique<SimAndroidBridge>(engine, *record_, settings.installedPackages);
    mediation_ = std::make_unique<SimMediationSdk>(*timers_, *record_,
                                                   MediationSettings::Load(dataDir), seed);

    services.Set<platform::DeviceInfo>(device_.get());
    services.Set<platform::GarbageCollector>(collector_.get());
    services.Set<platform::AnalyticsService>(analytics_.get());
    services.Set<platform::EngineAnalytics>(engineAnalytics_.get());
    services.Set<platform::NativeAlert>(alerts_.get());
    services.Set<platform::ReviewApi>(review_.get());
    services.Set<platform::AndroidBridge>(android_.get());
    services.Set<platform::MediationSdk>(mediation_.get());

    std::string missing;
    for (const char* name : kNotYetProvided) {
        missing += (missing.empty() ? "" : ", ") + std::string(name);
    }
    engine::Log::Info("Not simulated in this build yet: " + missing +
                      " (so no fetched remote values and no install attribution)");
}

PlatformServices::~PlatformServices() {
    // Nothing may reach the backends once they are gone.
    engine::Services& services = timers_->engine().services();
    services.Set<platform::DeviceInfo>(nullptr);
    services.Set<platform::GarbageCollector>(nullptr);
    services.Set<platform::AnalyticsService>(nullptr);
    services.Set<platform::EngineAnalytics>(nullptr);
    services.Set<platform::NativeAlert>(nullptr);
    services.Set<platform::ReviewApi>(nullptr);
    services.Set<platform::AndroidBridge>(nullptr);
    services.Set<platform::MediationSdk>(nullptr);
}

}  // namespace app
