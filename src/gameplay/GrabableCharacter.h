#pragma once

#include <memory>
#include <string>

#include "engine/Asset.h"
#include "engine/AsyncOperation.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"
#include "gameplay/Grabable.h"

namespace builtins {
class Animator;
class SkinnedMeshRenderer;
}  // namespace builtins

namespace gameplay {

/// A character of a level, on the character's root. It is animated until the hand grabs it;
/// the grab stops the animation (physics alone moves it), plays a grunt and swaps its emoji;
/// the release plays a scream and takes it out of the level's list. Each copy gets two random
/// emoji props: one shown while it waits, one once it is grabbed.
class GrabableCharacter : public Grabable {
  public:
    engine::Ref<builtins::Animator> animator;
    /// The body mesh; its material is the skin.
    engine::Ref<builtins::SkinnedMeshRenderer> skinnedMeshRenderer;
    /// Receive a random skin when the level copy is created.
    bool randomMat = true;
    /// Parent of the two emoji props.
    engine::Ref<engine::GameObject> emojiParent;
    /// Shown from its creation until the grab.
    engine::Ref<engine::GameObject> emojiOne;
    /// Hidden until the grab.
    engine::Ref<engine::GameObject> emojiTwo;

    static void Describe(engine::TypeRegistry::Builder<GrabableCharacter>& t);

    /// Sets the skin; offered for bindings of the level asset.
    void SetMaterial(std::shared_ptr<engine::Material> mat);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnClicked();
    void OnRelease();
    engine::Task SpawnEmojis();
    /// Draws an emoji index and starts loading that prop; `path` receives its path. Completes
    /// at once with none when there is no GameManager or no loader.
    engine::AsyncOperation<std::shared_ptr<engine::Asset>> LoadRandomEmoji(std::string& path);
    /// A copy of the loaded emoji under the emoji parent, or none (with a log line) when the
    /// prop did not load.
    engine::Ref<engine::GameObject> PlaceEmoji(const std::shared_ptr<const engine::Template>& prop,
                                               const std::string& path);

    /// The two loaded emoji templates, held while the character exists.
    std::shared_ptr<const engine::Template> emojiOneTemplate_;
    std::shared_ptr<const engine::Template> emojiTwoTemplate_;
};

}  // namespace gameplay
