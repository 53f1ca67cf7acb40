#include "ads/AdBreak.h"

#include "ads/AdController.h"

namespace ads {

void RequestLevelCompleteAd() {
    // The field, not Instance(): a missing controller is an expected state here (ads not set up
    // in this run) and is skipped without the error line.
    if (!AdController::instance) {
        return;
    }
    // The controller checks the user's ads switch and the interstitial's readiness and pacing.
    AdController::instance->ShowAd(AdController::AdType::INTERSTITIAL, "LevelComplete",
                                   AdOpportunity::LevelBreak);
}

}  // namespace ads
