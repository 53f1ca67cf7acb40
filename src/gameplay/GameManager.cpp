/*
 * Drives the cycle of loading, placing, finishing and restarting levels. Start and LevelComplete
 * go through PlayLevel, whose asynchronous load hands its template to OnLevelLoaded; RestartLevel
 * skips the load and calls OnLevelLoaded with the template the level manager already holds. The
 * paths share currentLevel, which is emptied whenever its object is destroyed, so it is also empty
 * while a next level loads.
 */
#include "gameplay/GameManager.h"

#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameplay/GrabableCharacter.h"
#include "gameplay/Level.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UiManager.h"

namespace gameplay {

void GameManager::Describe(engine::TypeRegistry::Builder<GameManager>& t) {
    t.Field("uiManager", &GameManager::uiManager)
        .Field("levelManager", &GameManager::levelManager)
        .Field("SkinsPath", &GameManager::SkinsPath)
        .Field("MaxSkins", &GameManager::MaxSkins)
        .Field("EmojiPath", &GameManager::EmojiPath)
        .Field("MaxEmojis", &GameManager::MaxEmojis)
        .Method<&GameManager::PlayLevel>("PlayLevel")
        .Method<&GameManager::LevelComplete>("LevelComplete")
        .Method<&GameManager::RestartLevel>("RestartLevel");
}

void GameManager::Awake() {
    instance = GetRef<GameManager>();
}

void GameManager::Start() {
    PlayLevel();
}

void GameManager::PlayLevel() {
    if (!levelManager) {
        engine::Log::Error(
            "GameManager on '" + gameObject().name() +
            "' has no levelManager: wire its LevelManager in the gameplay scene. No level is "
            "loaded.");
        return;
    }
    StartSequence(levelManager->LoadCurrentLevelPrefabRefAsync(
        LevelManager::LevelLoaded::Bind<&GameManager::OnLevelLoaded>(this, Life())));
}

void GameManager::OnLevelLoaded(const std::shared_ptr<const engine::Template>& loadedLevel) {
    if (!loadedLevel) {
        engine::Log::Warning(
            "No level template has loaded yet: there is nothing to copy, so no level is placed");
        return;
    }
    if (instance && instance->uiManager && instance->uiManager->LevelCompletePanel) {
        instance->uiManager->LevelCompletePanel->SetActive(false);
    }
    // NOTE: a restart during a load has placed a copy already; the loaded level replaces it
    // rather than leaving two levels in the scene.
    if (currentLevel) {
        engine().Destroy(currentLevel->gameObject());
    }
    // Emptied before the copy is made, so a failed Instantiate leaves no reference to the
    // destroyed level.
    currentLevel.Reset();
    if (engine::Ref<engine::GameObject> copy = engine().Instantiate(*loadedLevel, nullptr)) {
        currentLevel = copy->GetComponent<Level>();
        if (!currentLevel) {
            engine::Log::Error("The level template '" + loadedLevel->path() +
                               "' has no Level on its root object: add one that lists the "
                               "characters. The copy is removed.");
            engine().Destroy(*copy);
        }
    }
    if (uiManager) {
        uiManager->SetLevelText(LevelManager::PlayedLevelNum());
    }
}

void GameManager::LevelComplete() {
    if (currentLevel) {
        engine().Destroy(currentLevel->gameObject());
    }
    currentLevel.Reset();
    if (levelManager) {
        levelManager->DeloadLevelPrefabRef();
    }
    const int completed = LevelManager::PlayedLevelNum();
    LevelManager::SetCurrentLevelNum(completed);
    // With maxLevels below 1 the index is left as it is: the load reports the setting.
    if (levelManager && levelManager->maxLevels >= 1) {
        const int count = levelManager->maxLevels;
        // Keeps the asset index within 0 to count - 1 while the played number goes on growing:
        // with count 10, 9 stays 9, 10 becomes 0 and 23 becomes 3.
        LevelManager::SetActualLevelNum(completed <= count - 1 ? completed : completed % count);
    }
    PlayLevel();
}

// Does nothing between levels. Otherwise the level ignores a character it does not list, and the
// removal that empties its list starts the delayed sequence that ends in LevelComplete here.
void GameManager::RemoveCharacter(GrabableCharacter& character) {
    if (currentLevel) {
        currentLevel->RemoveCharacter(character);
    }
}

void GameManager::RestartLevel() {
    if (currentLevel) {
        engine().Destroy(currentLevel->gameObject());
    }
    currentLevel.Reset();
    // Shares the load's callback, so the completion panel is hidden and the level text set just as
    // after a load. Without a level manager the null template ends in the callback's warning, and
    // the scene stays without a level.
    OnLevelLoaded(levelManager ? levelManager->currentLevelPrefabRef : nullptr);
}

}  // namespace gameplay
