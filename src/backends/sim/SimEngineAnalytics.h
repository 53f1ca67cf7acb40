#pragma once

#include <map>
#include <string>

#include "backends/sim/SimSettings.h"
#include "platform/EngineAnalytics.h"

namespace platform::sim {

class JsonLinesFile;
class SimTimers;

/// The engine's analytics on the desktop and in the headless runner: every custom event is
/// recorded as one line in the record file (SimRecord) and one log
/// line, and answered with the settings' engineAnalyticsResult:
///
///   {"frame":90,"service":"EngineAnalytics","call":"CustomEvent","name":"Ads_Analysis","data":[{"key":"1.0.0","type":"string","value":"ad_banner"}],"result":"Ok"}
///
/// Data entries come sorted by key, as the interface sends them; types are "string", "double",
/// "int" or "bool". Main thread only.
class SimEngineAnalytics final : public EngineAnalytics {
  public:
    SimEngineAnalytics(SimTimers& timers, JsonLinesFile& file, const SimSettings& settings);

    EngineAnalyticsResult CustomEvent(const std::string& name,
                                      const std::map<std::string, EngineEventValue>& data) override;

  private:
    SimTimers& timers_;
    JsonLinesFile& file_;
    EngineAnalyticsResult result_;
};

}  // namespace platform::sim
