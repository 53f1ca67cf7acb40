// Ad start-up and the routing of show, hide and load requests by ad kind.

#include "ads/AdController.h"

#include "adpolicy/AdConstants.h"

namespace ads {

void AdController::ShowBannerAd(BannerAdTypes type, bool /*IsFirstCall*/) {
    if (!adpolicy::AdConstants::shouldDisplayAds()) {
        return;
    }
    switch (type) {
        case BannerAdTypes::BANNER:
        case BannerAdTypes::ADAPTIVE:
            ShowBanner();
            break;
        case BannerAdTypes::NATIVE:
            ShowMRec();
            break;
        case BannerAdTypes::IDLE_NATIVE:
            break;
    }
}

}  // namespace ads
