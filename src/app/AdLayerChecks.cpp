/*
 * Puts a recorder between the ad layer and the mediation backend for as long as this object lives,
 * and feeds the invariant checks from three sides: the recorder's calls and notifications, the
 * controller's sound and reward events, and the end of each frame. The constructor wires these up;
 * the destructor undoes the wiring and then completes the violations' contexts.
 */
#include "app/AdLayerChecks.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace app {
namespace {

// Looks the controller up afresh on each call, so one that appears or goes during the run is
// followed.
std::optional<ads::AdLayerState> ControllerState() {
    if (ads::AdController* controller = ads::AdController::instance.Get()) {
        return controller->LayerState();
    }
    return std::nullopt;
}

void LogViolation(const AdInvariants::Violation& violation) {
    engine::Log::Error(violation.Line());
    for (const std::string& line : violation.context) {
        engine::Log::Info("  timeline " + line);
    }
}

}  // namespace

AdLayerChecks::AdLayerChecks(engine::Engine& engine, platform::MediationSdk& backend)
    : engine_(engine),
      backend_(backend),
      timeline_(engine.time()),
      invariants_(engine.time(), timeline_, ControllerState, LogViolation),
      recorder_(backend, timeline_, &invariants_) {
    engine_.services().Set<platform::MediationSdk>(&recorder_);
    engine_.AddFrameListener(this);
    using ads::AdController;
    AdController::SubscribeUpdateGameSoundMethod(
        AdController::SoundDelegate::Bind<&AdLayerChecks::Sound>(this));
    AdController::SubscribeGaveRewardMethod(
        AdController::rewardedVideoWatched::Bind<&AdLayerChecks::Granted>(this));
    AdController::SubscribeCancelRewardedAdMethod(
        AdController::cancelRewardedAd::Bind<&AdLayerChecks::Cancelled>(this));
}

AdLayerChecks::~AdLayerChecks() {
    using ads::AdController;
    // The delegates hold a pointer to this object, so they have to be gone before it is.
    AdController::UnsubscribeUpdateGameSoundMethod(
        AdController::SoundDelegate::Bind<&AdLayerChecks::Sound>(this));
    AdController::UnsubscribeGaveRewardMethod(
        AdController::rewardedVideoWatched::Bind<&AdLayerChecks::Granted>(this));
    AdController::UnsubscribeCancelRewardedAdMethod(
        AdController::cancelRewardedAd::Bind<&AdLayerChecks::Cancelled>(this));
    engine_.RemoveFrameListener(this);
    // Only the recorder is replaced; a service that something else has installed meanwhile stays
    // in place.
    if (engine_.services().Get<platform::MediationSdk>() == &recorder_) {
        engine_.services().Set<platform::MediationSdk>(&backend_);
    }
    invariants_.Finish();
}

void AdLayerChecks::LateFrame(engine::Engine& /*engine*/) {
    invariants_.EndFrame();
}

}  // namespace app
