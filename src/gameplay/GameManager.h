#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"

namespace gameplay {

class GrabableCharacter;
class Level;
class LevelManager;
class UiManager;

/// The gameplay controller: starts the first level, places each loaded level, advances the two
/// level counters at a completion and restarts a level on request. One per gameplay scene.
class GameManager : public engine::Component {
  public:
    /// The latest created GameManager; none once it is destroyed (it does not survive scene
    /// loads).
    static inline engine::Ref<GameManager> instance;

    engine::Ref<UiManager> uiManager;
    engine::Ref<LevelManager> levelManager;
    /// Asset path prefix and count of the character skins ("Skins/Skin0", "Skins/Skin1").
    std::string SkinsPath = "Skins/Skin";
    int MaxSkins = 2;
    /// Asset path prefix and count of the emoji props ("Emojis/Emoji0" .. "Emojis/Emoji39").
    std::string EmojiPath = "Emojis/Emoji";
    int MaxEmojis = 40;

    static void Describe(engine::TypeRegistry::Builder<GameManager>& t);

    /// Starts loading the level asset of ActualLevelNum; this manager hosts the load.
    void PlayLevel();
    /// Destroys the finished level, releases unused assets, advances CurrentLevelNum, derives
    /// ActualLevelNum from it (wrapping after the last level asset) and loads the next level.
    void LevelComplete();
    /// Removes a released character from the current level; may complete the level.
    void RemoveCharacter(GrabableCharacter& character);
    /// Replaces the current level by a fresh copy of the same template; nothing is loaded and
    /// neither counter changes.
    void RestartLevel();

    /// The live copy of the level being played; none until the first load completes.
    const engine::Ref<Level>& CurrentLevel() const { return currentLevel; }

  protected:
    void Awake() override;
    void Start() override;

  private:
    void OnLevelLoaded(const std::shared_ptr<const engine::Template>& loadedLevel);

    engine::Ref<Level> currentLevel;
};

}  // namespace gameplay
