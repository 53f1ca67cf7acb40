/*
 * Makes the ad components known to the engine by name and clears what they keep for the whole
 * process. RegisterTypes and ResetStatics go through the same six classes, so a component with
 * static state belongs in both lists. ResetStatics also empties AdsIds, which is not registered as
 * a component.
 */
#include "ads/AdsTypes.h"

#include "ads/AdController.h"
#include "ads/AdmobInitlizationManager.h"
#include "ads/AdmobRewardedInterstitialManager.h"
#include "ads/AdsIds.h"
#include "ads/AppOpenAdLauncher.h"
#include "ads/IdleMrecManager.h"
#include "ads/LowIntersititialManager.h"
#include "engine/TypeRegistry.h"

namespace ads {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<AdController>("AdController");
    types.Register<AdmobInitlizationManager>("AdmobInitlizationManager");
    types.Register<AdmobRewardedInterstitialManager>("AdmobRewardedInterstitialManager");
    types.Register<IdleMrecManager>("IdleMrecManager");
    types.Register<LowIntersititialManager>("LowIntersititialManager");
    // The registered name leaves out the QZAdmobOpenAds namespace.
    types.Register<QZAdmobOpenAds::AppOpenAdLauncher>("AppOpenAdLauncher");
}

void ResetStatics() {
    AdController::ResetStatics();
    AdmobInitlizationManager::ResetStatics();
    AdmobRewardedInterstitialManager::ResetInstance();
    IdleMrecManager::ResetInstance();
    LowIntersititialManager::ResetInstance();
    QZAdmobOpenAds::AppOpenAdLauncher::ResetInstance();
    AdsIds::Clear();
}

}  // namespace ads
