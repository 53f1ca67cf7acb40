/*
 * Starts the menu by asking for a banner, and turns a play press into a delayed scene load.
 */
#include "gameplay/MainMenu.h"

#include "ads/AdController.h"
#include "analytics/FbRemoteValues.h"
#include "engine/Describe.h"
#include "engine/Engine.h"

namespace gameplay {

void MainMenu::Describe(engine::TypeRegistry::Builder<MainMenu>& t) {
    t.Method<&MainMenu::PlayButton>("PlayButton")
        .Method<&MainMenu::Gameplay>("Gameplay")
        .Method<&MainMenu::ShowBanner>("ShowBanner");
}

void MainMenu::Start() {
    ShowBanner();
}

void MainMenu::PlayButton() {
    // The string must match the name under which Describe registers Gameplay.
    Invoke("Gameplay", kPlayDelaySeconds);
}

void MainMenu::Gameplay() {
    engine().LoadScene(kGameplaySceneIndex);
}

void MainMenu::ShowBanner() {
    // Read at the time of the call, so a flag that turns on after Start needs another ShowBanner
    // call.
    if (!analytics::FbRemoteValues::bannerAdEnabled) {
        return;
    }
    if (ads::AdController::instance) {
        ads::AdController::instance->ShowBannerAd(ads::AdController::BannerAdTypes::BANNER, false,
                                                  ads::AdOpportunity::MenuBanner);
    }
}

}  // namespace gameplay
