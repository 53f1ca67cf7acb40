#include "gameplay/Level.h"

#include <algorithm>
#include <string>

#include "ads/AdBreak.h"
#include "analytics/FBAnalytics.h"
#include "analytics/FbRemoteValues.h"
#include "builtins/Renderers.h"
#include "engine/AsyncOperation.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameplay/GameManager.h"
#include "gameplay/GrabableCharacter.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UiManager.h"
#include "platform/ResourceLoader.h"

namespace gameplay {

void Level::Describe(engine::TypeRegistry::Builder<Level>& t) {
    t.Field("characters", &Level::characters);
}

void Level::Awake() {
    StartSequence(LoadAndAssignRandomSkins());
}

void Level::RemoveCharacter(GrabableCharacter& _character) {
    const auto found =
        std::find_if(characters.begin(), characters.end(),
                     [&](const engine::Ref<GrabableCharacter>& c) { return c == &_character; });
    if (found == characters.end()) {
        return;
    }
    characters.erase(found);
    if (!characters.empty()) {
        return;
    }
    decided_ = true;
    const int levelNum = LevelManager::PlayedLevelNum();
    GameManager* manager = GameManager::instance.Get();
    // Without a level manager the packaged count is unknown: only the every-fifth rule applies.
    const int maxLevels = manager && manager->levelManager ? manager->levelManager->maxLevels : 0;
    // The completion event goes out before the log line.
    if (ShouldSendCompletionEvent(levelNum, maxLevels)) {
        analytics::FBAnalytics::CustomEvent("Level_" + std::to_string(levelNum) + "_Completed");
    }
    engine::Log::Info("LevelComplete");
    if (manager && manager->levelManager && manager->uiManager) {
        const int every = manager->levelManager->showLevelCompleteAt;
        if (every != 0 && levelNum % every == 0 && manager->uiManager->LevelCompletePanel) {
            manager->uiManager->LevelCompletePanel->SetActive(true);
        }
    }
    if (manager) {
        StartSequence(LevelComplete());
    }
}

bool Level::ShouldSendCompletionEvent(int level, int maxLevels) {
    return level <= maxLevels || (level % 5 == 0 && level <= 40);
}

bool Level::ShouldRequestAdBreak(int level) {
    const int gap = level <= 10 ? analytics::FbRemoteValues::interstitialLevelGap
                                : analytics::FbRemoteValues::interGap10Onward;
    // NOTE: a remote gap of 0 or below switches its range off; the test comes before the
    // modulo, which would divide by zero.
    return gap >= 1 && level % gap == 0;
}

engine::Task Level::LevelComplete() {
    co_await engine::WaitForSeconds{3.0};
    // The ad break: at most one interstitial request, then one second for the ad before the
    // next level loads. The level and the gap of its range are read now, after the wait, so a
    // remote value that arrived during it applies.
    if (ShouldRequestAdBreak(LevelManager::PlayedLevelNum())) {
        // NOTE: the ad break's one call into the ad controller: an interstitial for the
        // "LevelComplete" placement. It returns at once; readiness, pacing and the user's ads
        // switch are the controller's business.
        ads::RequestLevelCompleteAd();
        co_await engine::WaitForSeconds{1.0};
    }
    if (GameManager::instance) {
        // NOTE: this destroys the level that hosts the sequence; nothing of it may run after.
        GameManager::instance->LevelComplete();
    }
}

engine::Task Level::LoadAndAssignRandomSkins() {
    co_await engine::NextFrame{};
    // The walk goes by index over the live list and reads its length at every step: a release
    // during a load shortens it.
    std::size_t index = 0;
    while (index < characters.size()) {
        const engine::Ref<GrabableCharacter> character = characters[index];
        if (!character || !character->randomMat) {
            ++index;
            continue;
        }
        GameManager* manager = GameManager::instance.Get();
        auto* loader = engine().services().Get<platform::ResourceLoader>();
        if (!manager || !loader) {
            co_return;
        }
        const std::string path =
            manager->SkinsPath + std::to_string(engine().random().Range(0, manager->MaxSkins));
        const engine::AsyncOperation<std::shared_ptr<engine::Asset>> request =
            loader->LoadAsync(path);
        co_await request;
        std::shared_ptr<engine::Material> skin =
            std::dynamic_pointer_cast<engine::Material>(request.Result());
        if (!skin) {
            engine::Log::Warning("Skin material not found at path: " + path +
                                 "; the character is drawn without a skin");
        }
        if (character && character->skinnedMeshRenderer) {
            character->skinnedMeshRenderer->material = skin;
        }
        // The skin goes to the character it was drawn for. When a release has taken that one
        // (or one before it) out of the list meanwhile, the character now at this index has not
        // been dressed yet, so the walk stays on it.
        if (index < characters.size() && characters[index] == character) {
            ++index;
        }
    }
}

}  // namespace gameplay
