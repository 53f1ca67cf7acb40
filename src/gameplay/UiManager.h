#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

namespace builtins {
class Text;
}

namespace gameplay {

/// The gameplay HUD: the level number and the level-complete panel.
class UiManager : public engine::Component {
  public:
    engine::Ref<builtins::Text> levelText;
    /// Shown and hidden by activating the object.
    engine::Ref<engine::GameObject> LevelCompletePanel;

    static void Describe(engine::TypeRegistry::Builder<UiManager>& t);

    /// "LEVEL: " followed by `levelNum` in decimal.
    void SetLevelText(int levelNum);
    /// Shows (true) or hides (false) the level-complete panel; offered to the scene's controls.
    void ShowLevelComplete(bool enable);
    /// Bound to the restart button: puts a fresh copy of the current level in place.
    void RestartLevelButton();
};

}  // namespace gameplay
