// App-open ads.

#include "ads/AdController.h"

namespace ads {

// NOTE: nothing loads until the app-open format is built; a retry scheduled now runs and does
// nothing.
void AdController::reloadAppOpen() {}

}  // namespace ads
