#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/TypeRegistry.h"

namespace gameplay {

class GrabableCharacter;

/// The root component of a level asset: the characters the player must release to finish the
/// level. Its copy dresses its characters with random skins when it is created, and hosts the
/// level-complete sequence once the last listed character has been released: 3 seconds of game
/// time, on some levels an interstitial request followed by 1 more second, then the next level.
class Level : public engine::Component {
  public:
    /// The characters still to be released; a released character leaves the list.
    std::vector<engine::Ref<GrabableCharacter>> characters;

    static void Describe(engine::TypeRegistry::Builder<Level>& t);

    /// Removes a released character (by identity; an unknown one is ignored). Removing the last
    /// one sends the completion event where ShouldSendCompletionEvent says so, writes
    /// "LevelComplete", shows the level-complete panel on every showLevelCompleteAt-th level and
    /// starts the level-complete sequence on this level.
    void RemoveCharacter(GrabableCharacter& _character);

    /// Whether finishing the one-based level `level` sends "Level_" + level + "_Completed":
    /// every level up to `maxLevels` (the packaged count), and beyond it every fifth level up to
    /// 40.
    static bool ShouldSendCompletionEvent(int level, int maxLevels);

    /// Whether finishing the one-based level `level` requests an interstitial. Levels up to 10
    /// go by FbRemoteValues::interstitialLevelGap, later ones by FbRemoteValues::interGap10Onward:
    /// every gap-th level, none while the gap is 0 or below. The gap is read on every call, so
    /// a remote value that has arrived since the level began applies.
    static bool ShouldRequestAdBreak(int level);

    /// True once the last listed character has been released: the level is complete, whatever
    /// its characters do from then on.
    bool IsDecided() const { return decided_; }

  protected:
    void Awake() override;

  private:
    engine::Task LoadAndAssignRandomSkins();
    engine::Task LevelComplete();

    bool decided_ = false;
};

}  // namespace gameplay
