/*
 * Works out afresh on each call whether physics steps; with no manager or no current level, it
 * does.
 */
#include "app/DecidedLevelPhysics.h"

#include "builtins/PhysicsSystem.h"
#include "gameplay/GameManager.h"
#include "gameplay/Level.h"

namespace app {

void HoldDecidedLevelPhysics(builtins::PhysicsSystem& physics) {
    const gameplay::GameManager* manager = gameplay::GameManager::instance.Get();
    const bool decided = manager && manager->CurrentLevel() && manager->CurrentLevel()->IsDecided();
    physics.SetStepping(!decided);
}

}  // namespace app
