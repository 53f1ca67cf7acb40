#pragma once

#include "ads/AdController.h"
#include "app/AdInvariants.h"
#include "app/AdTimeline.h"
#include "app/RecordingMediationSdk.h"
#include "engine/FrameListener.h"

namespace engine {
class Engine;
}  // namespace engine

namespace app {

/// The ad layer watched for the whole run: the recorder installed as the MediationSdk service
/// in front of the backend, the timeline it writes, and the invariants, told the calls and
/// notifications, the controller's game-sound and reward notifications, and the end of every
/// frame. Each violation goes to the log at error level with its timeline entries.
///
/// Made before the scenes (so that the ad layer only ever sees the recorder); `engine` and
/// `backend` outlive it. Its destruction puts the backend back as the service.
class AdLayerChecks final : public engine::FrameListener {
  public:
    AdLayerChecks(engine::Engine& engine, platform::MediationSdk& backend);
    ~AdLayerChecks() override;
    AdLayerChecks(const AdLayerChecks&) = delete;
    AdLayerChecks& operator=(const AdLayerChecks&) = delete;

    AdTimeline& timeline() { return timeline_; }
    AdInvariants& invariants() { return invariants_; }
    /// The run has ended: the last violations' context is completed and logged.
    void Finish() { invariants_.Finish(); }

    void LateFrame(engine::Engine& engine) override;

  private:
    void Sound(bool on) { invariants_.GameSound(on); }
    void Granted() { invariants_.RewardDecided(true); }
    void Cancelled() { invariants_.RewardDecided(false); }

    engine::Engine& engine_;
    platform::MediationSdk& backend_;
    AdTimeline timeline_;
    AdInvariants invariants_;
    RecordingMediationSdk recorder_;
};

}  // namespace app
