/*
 * Translates window actions to and from their text names, and carries them out on a game. Both
 * translations search the same table, so a name that ToString gives leads back to the same action.
 * ApplyWindowAction only dispatches: the work is done by the engine, the mediation backend or the
 * rate dialog's opener.
 */
#include "app/WindowActions.h"

#include <string>

#include "app/Game.h"
#include "app/PlatformServices.h"
#include "backends/sim/SimMediationSdk.h"
#include "engine/Log.h"
#include "platform/ResourceLoader.h"
#include "prompts/RateDialogOpener.h"

namespace app {
namespace {

struct ActionName {
    WindowAction action;
    const char* name;
};

// A new action needs a row here, or ToString gives "?" for it and WindowActionNamed cannot find
// it. Names must differ, as the first match wins.
constexpr ActionName kNames[] = {
    {WindowAction::AdClose, "ad-close"},
    {WindowAction::RateDialog, "rate-dialog"},
    {WindowAction::IosRateMenu, "ios-rate-menu"},
    {WindowAction::AdTestPanel, "ad-test-panel"},
    {WindowAction::Pause, "pause"},
    {WindowAction::Resume, "resume"},
};

// The scene active at the time of the call decides the direction, so the same action opens the
// panel from the menu and leaves it from the panel. In other scenes it changes nothing.
void OpenOrLeaveAdTestPanel(engine::Engine& engine) {
    if (engine.activeSceneName() == Game::kMenuScene) {
        engine::Log::Info("The T key opens the ad test panel");
        engine.LoadScene(Game::kAdsTestScene);
    } else if (engine.activeSceneName() == Game::kAdsTestScene) {
        engine::Log::Info("The T key goes back to the menu");
        engine.LoadScene(Game::kMenuScene);
    } else {
        engine::Log::Info("The ad test panel opens from the menu: press T there");
    }
}

}  // namespace

const char* ToString(WindowAction action) {
    for (const ActionName& entry : kNames) {
        if (entry.action == action) {
            return entry.name;
        }
    }
    return "?";
}

std::optional<WindowAction> WindowActionNamed(std::string_view name) {
    for (const ActionName& entry : kNames) {
        if (name == entry.name) {
            return entry.action;
        }
    }
    return std::nullopt;
}

void ApplyWindowAction(Game& game, WindowAction action) {
    engine::Engine& engine = game.engine();
    switch (action) {
        case WindowAction::AdClose:
            game.platformServices().mediation().CloseShownAd();
            break;
        case WindowAction::RateDialog:
            engine::Log::Info("The U key opens the rate dialog");
            prompts::RateDialogOpener::Open(engine);
            break;
        case WindowAction::IosRateMenu:
            engine::Log::Info("The I key places the iOS rate menu");
            // When no template comes back, no menu is placed, although the line above is already
            // logged.
            if (auto menu = engine.services().Require<platform::ResourceLoader>().LoadTemplate(
                    "IOSRateMenu")) {
                engine.Instantiate(*menu);
            }
            break;
        case WindowAction::AdTestPanel:
            OpenOrLeaveAdTestPanel(engine);
            break;
        case WindowAction::Pause:
            engine.SetApplicationPaused(true);
            break;
        case WindowAction::Resume:
            engine.SetApplicationPaused(false);
            break;
    }
}

}  // namespace app
