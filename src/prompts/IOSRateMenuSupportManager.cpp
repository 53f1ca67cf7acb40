/*
 * Holds the game at time scale 0 while a countdown decides which of two texts is visible. Awake
 * sets the starting picture, Update renews the pause and swaps the texts once `timer` is negative,
 * and okButtonCLicked ends both. The swap is repeated on later frames, which changes nothing
 * further.
 */
#include "prompts/IOSRateMenuSupportManager.h"

#include "builtins/Ui.h"
#include "engine/Describe.h"
#include "engine/Engine.h"

namespace prompts {
namespace {

void Show(const engine::Ref<builtins::Text>& text, bool shown) {
    if (text) {
        text->gameObject().SetActive(shown);
    }
}

}  // namespace

void IOSRateMenuSupportManager::Describe(
    engine::TypeRegistry::Builder<IOSRateMenuSupportManager>& t) {
    t.Field("txt_Loading", &IOSRateMenuSupportManager::txt_Loading)
        .Field("txt_Ok", &IOSRateMenuSupportManager::txt_Ok)
        .Field("timer", &IOSRateMenuSupportManager::timer)
        .Method<&IOSRateMenuSupportManager::okButtonCLicked>("okButtonCLicked");
}

void IOSRateMenuSupportManager::Awake() {
    engine().time().SetTimeScale(0.0f);
    Show(txt_Loading, true);
    Show(txt_Ok, false);
}

void IOSRateMenuSupportManager::Update() {
    // The game stays paused for as long as the menu is up, whatever else sets the scale.
    engine().time().SetTimeScale(0.0f);
    if (timer >= 0.0f) {
        // Unscaled time is needed because the scale is 0 here. From the default 1.0 the swap comes
        // after about 0.83 real seconds (1.0 / 1.2).
        timer -= kCountdownRate * engine().time().unscaledDeltaTime();
    }
    if (timer < 0.0f) {
        Show(txt_Loading, false);
        Show(txt_Ok, true);
    }
}

void IOSRateMenuSupportManager::okButtonCLicked() {
    engine().time().SetTimeScale(1.0f);
    engine().Destroy(gameObject());
}

}  // namespace prompts
