// Banner and MREC views.

#include "ads/AdController.h"

namespace ads {

// NOTE: nothing loads or shows until the banner and MREC formats are built; a retry scheduled now
// runs and does nothing.
void AdController::LoadBanner() {}
void AdController::ShowBanner() {}
void AdController::ShowMREC() {}

}  // namespace ads
