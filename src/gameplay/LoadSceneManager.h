#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/TypeRegistry.h"

namespace gameplay {

/// The splash scene's timer: `delay` seconds of game time after it starts, it loads the scene
/// named `sceneName` in place of the loaded scenes.
class LoadSceneManager : public engine::Component {
  public:
    /// Seconds of game time before the next scene is loaded.
    float delay = 3.0f;
    /// Name of the scene to load.
    std::string sceneName = "MainMenu";

    static void Describe(engine::TypeRegistry::Builder<LoadSceneManager>& t);

  protected:
    void Start() override;

  private:
    void LoadScene();
};

}  // namespace gameplay
