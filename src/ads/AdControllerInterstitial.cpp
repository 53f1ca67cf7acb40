// Interstitial ads.

#include "ads/AdController.h"

namespace ads {

// NOTE: nothing loads until the interstitial format is built; a retry scheduled now runs and
// does nothing.
void AdController::LoadInterstitial() {}

}  // namespace ads
