/*
 * Passes HUD requests on to what the component refers to: a text, a panel and the shared
 * GameManager instance. Each handler tests its target first, so a call with an unset one does
 * nothing.
 */
#include "gameplay/UiManager.h"

#include <string>

#include "builtins/Ui.h"
#include "engine/Describe.h"
#include "gameplay/GameManager.h"

namespace gameplay {

void UiManager::Describe(engine::TypeRegistry::Builder<UiManager>& t) {
    t.Field("levelText", &UiManager::levelText)
        .Field("LevelCompletePanel", &UiManager::LevelCompletePanel)
        .Method<&UiManager::SetLevelText>("SetLevelText")
        .Method<&UiManager::ShowLevelComplete>("ShowLevelComplete")
        .Method<&UiManager::RestartLevelButton>("RestartLevelButton");
}

void UiManager::SetLevelText(int levelNum) {
    if (levelText) {
        // Replaces the whole string, so 12 gives "LEVEL: 12" whatever stood there before.
        levelText->text = "LEVEL: " + std::to_string(levelNum);
    }
}

void UiManager::ShowLevelComplete(bool enable) {
    if (LevelCompletePanel) {
        LevelCompletePanel->SetActive(enable);
    }
}

void UiManager::RestartLevelButton() {
    if (GameManager::instance) {
        GameManager::instance->RestartLevel();
    }
}

}  // namespace gameplay
