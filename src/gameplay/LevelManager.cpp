/*
 * Keeps the player's progress in two saved counters and turns them into a loaded level template.
 * The static accessors go to the preferences store on each call, so nothing is cached here and the
 * values are shared by every caller. A load first checks maxLevels, then mends the counters, then
 * waits for the asset, and tries one other index if that asset is missing. The template is stored
 * in the manager before the callback receives it.
 */
#include "gameplay/LevelManager.h"

#include <climits>

#include "engine/AsyncOperation.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/PrefsStore.h"
#include "platform/ResourceLoader.h"

namespace gameplay {
namespace {

// Looked up on each call, and null while there is no current engine, which lets the static
// accessors run outside a running game.
platform::PrefsStore* Prefs() {
    return engine::Engine::HasCurrent()
               ? engine::Engine::Current().services().Get<platform::PrefsStore>()
               : nullptr;
}

int GetLevelKey(const char* key) {
    platform::PrefsStore* prefs = Prefs();
    return prefs ? prefs->GetInt(key, 0) : 0;
}

void SetLevelKey(const char* key, int value) {
    if (platform::PrefsStore* prefs = Prefs()) {
        prefs->SetInt(key, value);
    }
}

}  // namespace

void LevelManager::Describe(engine::TypeRegistry::Builder<LevelManager>& t) {
    t.Field("LevelsPath", &LevelManager::LevelsPath)
        .Field("maxLevels", &LevelManager::maxLevels)
        .Field("showLevelCompleteAt", &LevelManager::showLevelCompleteAt)
        .Method<&LevelManager::DeloadLevelPrefabRef>("DeloadLevelPrefabRef");
}

int LevelManager::CurrentLevelNum() {
    return GetLevelKey(kCurrentLevelKey);
}
void LevelManager::SetCurrentLevelNum(int value) {
    SetLevelKey(kCurrentLevelKey, value);
}
int LevelManager::ActualLevelNum() {
    return GetLevelKey(kActualLevelKey);
}
void LevelManager::SetActualLevelNum(int value) {
    SetLevelKey(kActualLevelKey, value);
}

int LevelManager::DerivedLevelIndex(int completed, int levels) {
    if (levels < 1) {
        return 0;
    }
    // The remainder makes the levels repeat: with 5 levels, 4 completed gives index 4, 5 gives 0
    // and 7 gives 2.
    return completed < 0 ? 0 : completed % levels;
}

int LevelManager::MendedLevelIndex() const {
    const int completed = CurrentLevelNum();
    const int index = ActualLevelNum();
    // An index in range is kept even if it differs from the derived one. With CurrentLevel 12,
    // ActualLevel 9 and maxLevels 5, the index fails the test and 12 mod 5 = 2 replaces it.
    if (completed >= 0 && index >= 0 && index < maxLevels) {
        return index;
    }
    const int derived = DerivedLevelIndex(completed, maxLevels);
    engine::Log::Warning("The saved level counters name no level (CurrentLevel " +
                         std::to_string(completed) + ", ActualLevel " + std::to_string(index) +
                         ", with maxLevels " + std::to_string(maxLevels) + "): playing " +
                         LevelsPath + std::to_string(derived) +
                         (completed < 0 ? " as the first level, CurrentLevel 0" : "") +
                         ", and saving the mended counters");
    if (completed < 0) {
        SetCurrentLevelNum(0);
    }
    SetActualLevelNum(derived);
    return derived;
}

int LevelManager::PlayedLevelNum() {
    return PlayedLevelNum(CurrentLevelNum());
}

int LevelManager::PlayedLevelNum(int completed) {
    return completed == INT_MAX ? INT_MAX : completed + 1;
}

engine::Task LevelManager::LoadCurrentLevelPrefabRefAsync(LevelLoaded onLevelLoaded) {
    // The sequence runs on the caller's host: hold this manager by handle across the wait.
    const engine::Ref<LevelManager> self = GetRef<LevelManager>();
    // This must precede MendedLevelIndex: with no index in range, that would overwrite the saved
    // ActualLevel with 0.
    if (maxLevels < 1) {
        // The wrap-around of the asset index needs at least one level.
        engine::Log::Error("LevelManager.maxLevels is " + std::to_string(maxLevels) +
                           ": it must be at least 1, the number of level assets " + LevelsPath +
                           "0, " + LevelsPath +
                           "1, ...; set it in the gameplay scene. No level "
                           "is loaded.");
        co_return;
    }
    int index = MendedLevelIndex();
    std::string path;
    std::shared_ptr<const engine::Template> level;
    // A second round only when the stored index names a template this build lacks.
    for (int round = 0; round < 2; ++round) {
        path = LevelsPath + std::to_string(index);
        if (auto* loader = engine().services().Get<platform::ResourceLoader>()) {
            const engine::AsyncOperation<std::shared_ptr<engine::Asset>> request =
                loader->LoadAsync(path);
            co_await request;
            // A result that is not a Template casts to null and counts as a missing asset.
            level = std::dynamic_pointer_cast<const engine::Template>(request.Result());
        }
        // The manager may have been destroyed during the wait, so this check comes before any
        // further use of its members.
        if (!self) {
            co_return;
        }
        // The counter is read again because it may have changed during the wait.
        const int derived = DerivedLevelIndex(CurrentLevelNum(), maxLevels);
        // Retrying the same index would fail again, so the loop ends there. If index 4 is missing
        // with CurrentLevel 7 and maxLevels 5, the second round tries index 2.
        if (level || round > 0 || derived == index) {
            break;
        }
        engine::Log::Warning("The saved level asset index " + std::to_string(index) +
                             " names no level of this build (" + path + " is missing): playing " +
                             LevelsPath + std::to_string(derived) + ", from CurrentLevel " +
                             std::to_string(CurrentLevelNum()) + " and maxLevels " +
                             std::to_string(maxLevels) + ", and saving that index");
        SetActualLevelNum(derived);
        index = derived;
    }
    if (!level) {
        engine::Log::Error("Level prefab not found at path: " + path);
        co_return;
    }
    currentLevelPrefabRef = level;
    // A path already in the map keeps its first entry.
    loadedLevels.emplace(path, level);
    if (onLevelLoaded) {
        onLevelLoaded(level);
    }
}

void LevelManager::DeloadLevelPrefabRef() {
    if (auto* loader = engine().services().Get<platform::ResourceLoader>()) {
        loader->UnloadUnusedAssets();
    }
}

}  // namespace gameplay
