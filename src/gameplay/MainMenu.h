#pragma once

#include "engine/Component.h"
#include "engine/TypeRegistry.h"

namespace gameplay {

/// The main menu's operations for its controls: the play button, which loads the gameplay
/// scene half a second after the press, and the menu banner, which the menu puts up as it
/// appears (its start).
class MainMenu : public engine::Component {
  public:
    /// Position of the gameplay scene in the app's scene list.
    static constexpr int kGameplaySceneIndex = 1;
    /// Seconds of game time between the play press and the gameplay scene's load.
    static constexpr double kPlayDelaySeconds = 0.5;

    static void Describe(engine::TypeRegistry::Builder<MainMenu>& t);

    /// Bound to the play button. Every press schedules its own load.
    void PlayButton();
    /// Puts up the banner ad when remote configuration allows it (FbRemoteValues) and the ad
    /// controller is there; otherwise does nothing.
    void ShowBanner();

  protected:
    void Start() override;

  private:
    void Gameplay();
};

}  // namespace gameplay
