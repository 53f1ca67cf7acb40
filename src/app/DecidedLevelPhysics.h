#pragma once

namespace builtins {
class PhysicsSystem;
}

namespace app {

/// For a run that draws nothing: once the level in play is decided (its last character
/// released), its physics is no longer stepped. The flung characters' flight is seen by nobody
/// there, and nothing of the game's course depends on it: the level's remaining seconds, its
/// events, the ad break and the saves run on the game clock. Called after each frame; the
/// physics steps again as soon as the decided level is gone (the next level comes into a
/// stepping world). A window or a screenshot, where the flight is seen, does not call it.
void HoldDecidedLevelPhysics(builtins::PhysicsSystem& physics);

}  // namespace app
