/*
 * Binds gameplay component classes to the names under which scene and template files refer to
 * them. The name is what a file gives as a component's "type", so changing one here makes files
 * with the old name fail to parse. Registration therefore has to come before parsing.
 * GenericSingletonClass also uses the registered name for an object it creates on demand.
 */
#include "gameplay/GameplayTypes.h"

#include "engine/TypeRegistry.h"
#include "gameplay/AudioManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Grabable.h"
#include "gameplay/GrabableCharacter.h"
#include "gameplay/InAppLoadingMenu.h"
#include "gameplay/Level.h"
#include "gameplay/LevelManager.h"
#include "gameplay/LevelNumberText.h"
#include "gameplay/LineRendererScroll.h"
#include "gameplay/LoadSceneManager.h"
#include "gameplay/MainMenu.h"
#include "gameplay/Player.h"
#include "gameplay/UiManager.h"

namespace gameplay {

void RegisterTypes(engine::TypeRegistry& types) {
    // A base comes before the types derived from it, which inherit its fields.
    types.Register<Grabable>("Grabable");
    // Its Describe calls BaseType<Grabable>(), which relies on the entry above.
    types.Register<GrabableCharacter>("GrabableCharacter");
    types.Register<Level>("Level");
    types.Register<LevelManager>("LevelManager");
    types.Register<GameManager>("GameManager");
    types.Register<UiManager>("UiManager");
    types.Register<Player>("Player");
    types.Register<LineRendererScroll>("LineRendererScroll");
    types.Register<AudioManager>("AudioManager");
    types.Register<LoadSceneManager>("LoadSceneManager");
    types.Register<MainMenu>("MainMenu");
    types.Register<InAppLoadingMenu>("InAppLoadingMenu");
    types.Register<LevelNumberText>("LevelNumberText");
}

}  // namespace gameplay
