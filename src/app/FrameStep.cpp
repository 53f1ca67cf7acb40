#include "app/FrameStep.h"

#include "app/DecidedLevelPhysics.h"
#include "app/Game.h"
#include "builtins/PhysicsSystem.h"
#include "engine/Clock.h"
#include "engine/Engine.h"

namespace app {

void StepFrame(Game& game, engine::VirtualClock& clock, FramePlayer* player,
               const FrameStep& step) {
    if (player) {
        player->BeforeFrame();
    }
    clock.Advance(step.seconds);
    game.engine().Tick();
    if (step.physics) {
        // This run draws nothing: a decided level's flight is not simulated.
        HoldDecidedLevelPhysics(game.physics());
    } else {
        game.physics().SetStepping(false);
    }
    if (player) {
        player->AfterFrame();
    }
}

}  // namespace app
