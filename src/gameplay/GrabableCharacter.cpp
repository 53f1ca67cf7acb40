/*
 * Makes a character react to being grabbed and let go, and gives it two random emoji props. While
 * enabled it listens to its own onClicked and onRelease: a grab stops the animator, plays a grunt
 * and swaps the first emoji for the second, while a release takes the character out of the level
 * and plays a scream. OnEnable also starts SpawnEmojis, which fills emojiOne and then emojiTwo
 * through LoadRandomEmoji and PlaceEmoji.
 */
#include "gameplay/GrabableCharacter.h"

#include "builtins/Animator.h"
#include "builtins/Renderers.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "gameplay/AudioManager.h"
#include "gameplay/GameManager.h"
#include "platform/ResourceLoader.h"

namespace gameplay {
namespace {

using Handler = engine::Delegate<void()>;

}  // namespace

void GrabableCharacter::Describe(engine::TypeRegistry::Builder<GrabableCharacter>& t) {
    t.BaseType<Grabable>()
        .Field("animator", &GrabableCharacter::animator)
        .Field("skinnedMeshRenderer", &GrabableCharacter::skinnedMeshRenderer)
        .Field("randomMat", &GrabableCharacter::randomMat)
        .Field("emojiParent", &GrabableCharacter::emojiParent)
        .Field("emojiOne", &GrabableCharacter::emojiOne)
        .Field("emojiTwo", &GrabableCharacter::emojiTwo)
        .Method<&GrabableCharacter::SetMaterial>("SetMaterial");
}

void GrabableCharacter::OnEnable() {
    onClicked.AddListener(Handler::Bind<&GrabableCharacter::OnClicked>(this, Life()));
    onRelease.AddListener(Handler::Bind<&GrabableCharacter::OnRelease>(this, Life()));
    // The emoji path and count live on the GameManager, so without one there is nothing to load.
    if (GameManager::instance) {
        StartSequence(SpawnEmojis());
    }
}

void GrabableCharacter::OnDisable() {
    // Removal passes the same object and method as OnEnable but no Life(), so those two must be
    // enough to match the listener.
    onClicked.RemoveListener(Handler::Bind<&GrabableCharacter::OnClicked>(this));
    onRelease.RemoveListener(Handler::Bind<&GrabableCharacter::OnRelease>(this));
}

void GrabableCharacter::SetMaterial(std::shared_ptr<engine::Material> mat) {
    if (skinnedMeshRenderer) {
        skinnedMeshRenderer->material = std::move(mat);
    }
}

void GrabableCharacter::OnClicked() {
    if (animator) {
        animator->SetEnabled(false);
    }
    if (AudioManager::instance) {
        AudioManager::instance->PlayRandomGrunt();
    }
    // Either prop may be absent here, because its load is still running or its asset was not
    // found.
    if (emojiOne) {
        emojiOne->SetActive(false);
    }
    if (emojiTwo) {
        emojiTwo->SetActive(true);
    }
}

void GrabableCharacter::OnRelease() {
    if (GameManager::instance) {
        GameManager::instance->RemoveCharacter(*this);
    }
    if (AudioManager::instance) {
        AudioManager::instance->PlayRandomScream();
    }
}

engine::AsyncOperation<std::shared_ptr<engine::Asset>> GrabableCharacter::LoadRandomEmoji(
    std::string& path) {
    // Looked up again although OnEnable checked it: SpawnEmojis has waited since then, and the
    // manager may be gone.
    GameManager* manager = GameManager::instance.Get();
    auto* loader = engine().services().Get<platform::ResourceLoader>();
    if (!manager || !loader) {
        // The empty path tells PlaceEmoji that no load was tried, so it logs no warning. The
        // operation completed with null lets SpawnEmojis await it like a real load.
        path.clear();
        engine::AsyncOperation<std::shared_ptr<engine::Asset>> none;
        none.Complete(nullptr);
        return none;
    }
    // With MaxEmojis at 40 the draw runs from 0 to 39, giving for example "Emojis/Emoji7".
    path = manager->EmojiPath + std::to_string(engine().random().Range(0, manager->MaxEmojis));
    return loader->LoadAsync(path);
}

engine::Ref<engine::GameObject> GrabableCharacter::PlaceEmoji(
    const std::shared_ptr<const engine::Template>& prop, const std::string& path) {
    if (!prop) {
        if (!path.empty()) {
            engine::Log::Warning("Emoji prop not found at path: " + path +
                                 "; the character shows no emoji there");
        }
        return {};
    }
    // Without an emoji parent the prop goes under the character itself, so that it still ends
    // with the level copy.
    engine::Transform* parent = emojiParent ? &emojiParent->transform() : &transform();
    return engine().Instantiate(*prop, parent);
}

engine::Task GrabableCharacter::SpawnEmojis() {
    co_await engine::NextFrame{};
    std::string path;

    const auto first = LoadRandomEmoji(path);
    co_await first;
    // The cast yields null for a missing asset and for one that is not a Template; PlaceEmoji
    // handles both alike.
    emojiOneTemplate_ = std::dynamic_pointer_cast<const engine::Template>(first.Result());
    emojiOne = PlaceEmoji(emojiOneTemplate_, path);
    if (emojiOne) {
        emojiOne->SetActive(true);
    }

    // Reuses `path` only after the first prop is placed, so each warning names its own asset. The
    // draws are independent, so both props can be the same emoji.
    const auto second = LoadRandomEmoji(path);
    co_await second;
    emojiTwoTemplate_ = std::dynamic_pointer_cast<const engine::Template>(second.Result());
    emojiTwo = PlaceEmoji(emojiTwoTemplate_, path);
    if (emojiTwo) {
        // Stays hidden until OnClicked shows it.
        emojiTwo->SetActive(false);
    }
}

}  // namespace gameplay
