/*
 * Gives the type registry a set of data-only components, so that content files can be loaded and
 * their fields and listener targets resolved by name. Each class pairs plain public members with a
 * static Describe that binds a string key to a member; the string is what content uses, the
 * member's C++ type decides what value fits. RegisterGameplayStandIns enters them in one registry
 * and has to run before any content that names them is loaded. References between the classes,
 * such as GameManager to UiManager, follow the same path as references to platform components.
 */
#pragma once

// STAND-INS, to drop once the gameplay component types are registered by
// app::RegisterComponentTypes: the asset tests then register the real types and alias these
// names to them (gameplay::Level, gameplay::GrabableCharacter, ...).
//
// Until then the loader knows no gameplay type, so the content files could not be checked at
// all. These classes carry the registered names, fields and listener operations that the
// gameplay scene and the level templates use, with the same C++ field types, and no
// behaviour. A file that loads against them sets only fields that the real types declare.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Asset.h"
#include "engine/CallbackList.h"
#include "engine/Component.h"
#include "engine/Describe.h"
#include "engine/Ref.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Camera.h"
#include "platform/DragJoint.h"
#include "platform/Renderers.h"
#include "platform/Ui.h"

namespace standin {

// Base of GrabableCharacter, which takes over these three fields through BaseType instead of
// describing them again.
class Grabable : public engine::Component {
  public:
    // Described as fields like any other value, so content can fill the listener lists; no code in
    // this class invokes them.
    engine::CallbackList<void()> onClicked;
    engine::CallbackList<void()> onRelease;
    // The spelling is part of the registered key. Correcting it in one place alone would break the
    // match between the member, the string in Describe and the content that sets it.
    bool pushOnRelese = false;

    static void Describe(engine::TypeRegistry::Builder<Grabable>& t) {
        t.Field("onClicked", &Grabable::onClicked)
            .Field("onRelease", &Grabable::onRelease)
            .Field("pushOnRelese", &Grabable::pushOnRelese);
    }
};

// Derives from Grabable in C++ as well as in the registry. Both are needed: the first gives it the
// members, the second makes their keys known for this type.
class GrabableCharacter : public Grabable {
  public:
    // Typed references: the object named in content must carry a component of this kind, while the
    // emoji fields below point at whole objects.
    engine::Ref<platform::Animator> animator;
    engine::Ref<platform::SkinnedMeshRenderer> skinnedMeshRenderer;
    bool randomMat = true;
    engine::Ref<engine::GameObject> emojiParent;
    engine::Ref<engine::GameObject> emojiOne;
    engine::Ref<engine::GameObject> emojiTwo;

    static void Describe(engine::TypeRegistry::Builder<GrabableCharacter>& t) {
        // Links to the description of Grabable, so onClicked, onRelease and pushOnRelese can be
        // set on a GrabableCharacter too. Grabable has to be registered earlier for this.
        t.BaseType<Grabable>()
            .Field("animator", &GrabableCharacter::animator)
            .Field("skinnedMeshRenderer", &GrabableCharacter::skinnedMeshRenderer)
            .Field("randomMat", &GrabableCharacter::randomMat)
            .Field("emojiParent", &GrabableCharacter::emojiParent)
            .Field("emojiOne", &GrabableCharacter::emojiOne)
            .Field("emojiTwo", &GrabableCharacter::emojiTwo);
    }
};

class Level : public engine::Component {
  public:
    // A list of references to components and not to bare objects, so each entry has to lead to a
    // GrabableCharacter.
    std::vector<engine::Ref<GrabableCharacter>> characters;

    static void Describe(engine::TypeRegistry::Builder<Level>& t) {
        t.Field("characters", &Level::characters);
    }
};

// The one class here that also registers operations, because listener lists in content call them
// by name.
class UiManager : public engine::Component {
  public:
    engine::Ref<platform::Text> levelText;
    engine::Ref<engine::GameObject> LevelCompletePanel;
    /// What the stand-in observed of the wired operations.
    int restartRequests = 0;

    // Empty on purpose: the name and the int parameter are what matter, as a listener entry has to
    // resolve to an operation with a matching signature.
    void SetLevelText(int) {}
    void ShowLevelComplete(bool) {}
    void RestartLevelButton() { ++restartRequests; }

    static void Describe(engine::TypeRegistry::Builder<UiManager>& t) {
        // Field takes a pointer to a member as an argument, while Method takes it as a template
        // argument, so the function is fixed at compile time. The strings must match the names
        // used in content exactly, including the capital L of LevelCompletePanel.
        t.Field("levelText", &UiManager::levelText)
            .Field("LevelCompletePanel", &UiManager::LevelCompletePanel)
            .Method<&UiManager::SetLevelText>("SetLevelText")
            .Method<&UiManager::ShowLevelComplete>("ShowLevelComplete")
            .Method<&UiManager::RestartLevelButton>("RestartLevelButton");
    }
};

class LevelManager : public engine::Component {
  public:
    // The initial values here and below are what a new component holds until content sets the
    // field. Nothing in this class reads them or loads from the path.
    std::string LevelsPath = "LevelPrefabs/Level";
    int maxLevels = 0;
    int showLevelCompleteAt = 5;

    static void Describe(engine::TypeRegistry::Builder<LevelManager>& t) {
        t.Field("LevelsPath", &LevelManager::LevelsPath)
            .Field("maxLevels", &LevelManager::maxLevels)
            .Field("showLevelCompleteAt", &LevelManager::showLevelCompleteAt);
    }
};

class GameManager : public engine::Component {
  public:
    // These point to other components of this header, so UiManager and LevelManager must be
    // registered in the same registry as GameManager.
    engine::Ref<UiManager> uiManager;
    engine::Ref<LevelManager> levelManager;
    std::string SkinsPath = "Skins/Skin";
    int MaxSkins = 2;
    std::string EmojiPath = "Emojis/Emoji";
    int MaxEmojis = 40;

    static void Describe(engine::TypeRegistry::Builder<GameManager>& t) {
        t.Field("uiManager", &GameManager::uiManager)
            .Field("levelManager", &GameManager::levelManager)
            .Field("SkinsPath", &GameManager::SkinsPath)
            .Field("MaxSkins", &GameManager::MaxSkins)
            .Field("EmojiPath", &GameManager::EmojiPath)
            .Field("MaxEmojis", &GameManager::MaxEmojis);
    }
};

// Holds the largest mix of field kinds: component references, object references, floats and
// unsigned masks, each of which the loader must be able to convert.
class Player : public engine::Component {
  public:
    engine::Ref<platform::LineRenderer> lineRenderer;
    engine::Ref<platform::Camera> mainCamera;
    // Refers to a GameObject despite its name, so content must name an object here and not a
    // transform.
    engine::Ref<engine::GameObject> handTransform;
    float maxDistance = 100.0f;
    engine::Ref<engine::GameObject> shootPoint;
    // Both masks are unsigned 32-bit values, so the top bit can be set without turning negative;
    // they start with no bit set.
    std::uint32_t layerMask = 0;
    std::uint32_t grabableLayerMask = 0;
    engine::Ref<platform::DragJoint> joint;
    float pushForce = 10.0f;
    engine::Ref<engine::GameObject> webPng;
    float returnToStartingRotTime = 2.0f;

    static void Describe(engine::TypeRegistry::Builder<Player>& t) {
        t.Field("lineRenderer", &Player::lineRenderer)
            .Field("mainCamera", &Player::mainCamera)
            .Field("handTransform", &Player::handTransform)
            .Field("maxDistance", &Player::maxDistance)
            .Field("shootPoint", &Player::shootPoint)
            .Field("layerMask", &Player::layerMask)
            .Field("grabableLayerMask", &Player::grabableLayerMask)
            .Field("joint", &Player::joint)
            .Field("pushForce", &Player::pushForce)
            .Field("webPng", &Player::webPng)
            .Field("returnToStartingRotTime", &Player::returnToStartingRotTime);
    }
};

class LineRendererScroll : public engine::Component {
  public:
    engine::Ref<platform::LineRenderer> lineRenderer;
    // Two components, so content has to give a pair and not a single number.
    glm::vec2 scrollSpeed{0.1f, 0.0f};

    static void Describe(engine::TypeRegistry::Builder<LineRendererScroll>& t) {
        t.Field("lineRenderer", &LineRendererScroll::lineRenderer)
            .Field("scrollSpeed", &LineRendererScroll::scrollSpeed);
    }
};

class AudioManager : public engine::Component {
  public:
    using Clips = std::vector<std::shared_ptr<const engine::AudioClip>>;
    // A reference to a component in the scene, in contrast to the clips below, which are assets.
    engine::Ref<platform::AudioSource> audioSource;
    // Clips are held by shared pointer to const: several lists or components can share one loaded
    // clip, and none can change it through these fields.
    Clips webClips;
    Clips screamClips;
    Clips gruntClips;

    static void Describe(engine::TypeRegistry::Builder<AudioManager>& t) {
        t.Field("audioSource", &AudioManager::audioSource)
            .Field("webClips", &AudioManager::webClips)
            .Field("screamClips", &AudioManager::screamClips)
            .Field("gruntClips", &AudioManager::gruntClips);
    }
};

/// Registers the stand-ins under the gameplay types' names; bases first.
inline void RegisterGameplayStandIns(engine::TypeRegistry& types) {
    // Has to come before GrabableCharacter, whose Describe names it as the base. The other types
    // do not derive from one another. The strings are the type names that content files must use.
    types.Register<Grabable>("Grabable");
    types.Register<GrabableCharacter>("GrabableCharacter");
    types.Register<Level>("Level");
    types.Register<UiManager>("UiManager");
    types.Register<LevelManager>("LevelManager");
    types.Register<GameManager>("GameManager");
    types.Register<Player>("Player");
    types.Register<LineRendererScroll>("LineRendererScroll");
    types.Register<AudioManager>("AudioManager");
}

}  // namespace standin
