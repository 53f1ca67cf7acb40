/*
 * Folds the clock, scene, level counter, pointer, ad timeline and objects into one 64-bit value.
 * Each step starts from the hash before it, so the order of the fields, and the order in which the
 * engine visits its objects, shape the result.
 */
#include "app/GameStateHash.h"

#include <string>

#include "app/AdLayerChecks.h"
#include "app/Fnv1a.h"
#include "app/Game.h"
#include "builtins/ScriptedPointer.h"
#include "engine/GameObject.h"
#include "gameplay/LevelManager.h"

namespace app {

std::uint64_t GameStateHash(Game& game) {
    engine::Engine& engine = game.engine();
    const engine::Time& time = engine.time();
    std::uint64_t hash = kFnvOffset;
    hash = MixValue(hash, time.frameCount());
    hash = MixValue(hash, time.time());
    hash = MixValue(hash, time.frameRealtime());
    hash = MixValue(hash, time.timeScale());
    // The length goes in before the characters, so "ab" then "c" differs from "a" then "bc".
    hash = MixText(hash, engine.activeSceneName());
    hash = MixValue(hash, gameplay::LevelManager::CurrentLevelNum());
    const platform::PointerState pointer = game.pointer().Primary();
    hash = MixValue(hash, pointer.held);
    hash = Mix(hash, &pointer.position[0], sizeof(float) * 2);
    hash = MixValue(hash, game.adChecks().timeline().lastSeq());
    engine.ForEachObject([&hash](engine::GameObject& object) {
        const engine::Transform& t = object.transform();
        hash = MixText(hash, object.name());
        hash = MixValue(hash, object.activeSelf());
        // Raw float bytes are mixed, without rounding: the smallest drift, or 0.0 against -0.0,
        // changes the hash.
        hash = Mix(hash, &t.localPosition[0], sizeof(float) * 3);
        hash = Mix(hash, &t.localRotation[0], sizeof(float) * 4);
        hash = Mix(hash, &t.localScale[0], sizeof(float) * 3);
    });
    return hash;
}

}  // namespace app
