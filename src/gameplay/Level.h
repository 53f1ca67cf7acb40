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
/// level-complete sequence once the last listed character has been released.
class Level : public engine::Component {
  public:
    /// The characters still to be released; a released character leaves the list.
    std::vector<engine::Ref<GrabableCharacter>> characters;

    static void Describe(engine::TypeRegistry::Builder<Level>& t);

    /// Removes a released character (by identity; an unknown one is ignored). Removing the last
    /// one writes "LevelComplete", shows the level-complete panel on every
    /// showLevelCompleteAt-th level and starts the level-complete sequence on this level.
    void RemoveCharacter(GrabableCharacter& _character);

  protected:
    void Awake() override;

  private:
    engine::Task LoadAndAssignRandomSkins();
    engine::Task LevelComplete();
};

}  // namespace gameplay
