#pragma once

#include "ads/AdController.h"
#include "engine/serialization/JsonFwd.h"

namespace platform::sim {
class JsonLinesFile;
}  // namespace platform::sim

namespace app {

/// Writes each of the ad controller's decisions to the run's record file (sim-record.jsonl),
/// one line each, in order with the simulators' lines:
///
///   {"frame":312,"service":"AdController","call":"Decision","gameSeconds":5.2,
///    "realSeconds":5.2,"level":1,"format":"Interstitial","opportunity":"level_break",
///    "placement":"LevelComplete","decision":"refused","code":"paced",
///    "reason":"paced: 24.80 s left of the interstitials' 30 s pause, counted from their
///    start-up","secondsLeft":24.8}
///
/// "rule" is there for "switched_off" only, "secondsLeft" for "paced" only. Subscribes while it
/// lives; `record` outlives it. Main thread only.
class AdDecisionRecord {
  public:
    explicit AdDecisionRecord(platform::sim::JsonLinesFile& record);
    ~AdDecisionRecord();
    AdDecisionRecord(const AdDecisionRecord&) = delete;
    AdDecisionRecord& operator=(const AdDecisionRecord&) = delete;

    /// The record line of `decision`.
    static engine::serial::Json Line(const ads::AdDecision& decision);

  private:
    void OnDecision(const ads::AdDecision& decision);

    platform::sim::JsonLinesFile& record_;
    ads::AdController::AdDecisionDelegate listener_;
};

}  // namespace app
