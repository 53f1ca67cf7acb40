#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "backends/sim/Faults.h"
#include "backends/sim/SimSettings.h"
#include "engine/serialization/JsonFwd.h"
#include "platform/AnalyticsService.h"

namespace platform::sim {

class JsonLinesFile;
class SimTimers;

/// The analytics backend of the desktop and the headless runner: it sends nothing anywhere and
/// records every call instead, as one line in the record file (SimRecord) and one log line:
///
///   {"frame":3,"service":"AnalyticsService","call":"SetConsent","consent":[{"type":"AdUserData","status":"Granted"},...]}
///   {"frame":3,"service":"AnalyticsService","call":"CheckAndFixDependencies"}
///   {"frame":33,"service":"AnalyticsService","call":"DependencyCheckAnswer","status":"Available"}
///   {"frame":33,"service":"AnalyticsService","call":"SetCrashReportCollectionEnabled","enabled":true}
///   {"frame":33,"service":"AnalyticsService","call":"ObtainDefaultAppInstance"}
///   {"frame":90,"service":"AnalyticsService","call":"LogEvent","name":"ad_impression","parameters":[{"name":"value","type":"double","value":0.0012},...]}
///
/// Parameter types are "string", "double" or "int". The dependency check answers the settings'
/// dependencyStatus after dependencyCheckSeconds, on the main thread, in a later frame, or the
/// status of the analytics:dependency-fails fault when that acts on the check (a fault record
/// before the call's). It never throws. Main thread only; the file, the timers and this service
/// outlive each other as the app wires them (timers and file first, destroyed last).
class SimAnalyticsService final : public AnalyticsService {
  public:
    /// Of `faults`, those of the analytics target act, under `seed`.
    SimAnalyticsService(SimTimers& timers, JsonLinesFile& file, const SimSettings& settings,
                        std::vector<Fault> faults = {}, std::uint64_t seed = 1);

    void SetConsent(const std::vector<ConsentEntry>& consent) override;
    void CheckAndFixDependencies(std::function<void(DependencyStatus)> onDone) override;
    void SetCrashReportCollectionEnabled(bool enabled) override;
    void ObtainDefaultAppInstance() override;
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name,
                  const std::vector<AnalyticsParameter>& parameters) override;

    /// Called with every event logged from now on, after its record is written (no
    /// parameters: an empty list). None: events are only recorded. Main thread only.
    using EventListener =
        std::function<void(const std::string& name, const std::vector<AnalyticsParameter>&)>;
    void SetEventListener(EventListener listener) { listener_ = std::move(listener); }

  private:
    engine::serial::Json Record(const char* call) const;
    void Write(const engine::serial::Json& record);

    SimTimers& timers_;
    JsonLinesFile& file_;
    SimSettings settings_;
    FaultDice dice_;
    EventListener listener_;
};

}  // namespace platform::sim
