#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/AudioSource.h"
#include "builtins/BuiltinTypes.h"
#include "builtins/Ui.h"
#include "engine/Engine.h"
#include "engine/scene/SceneDocument.h"
#include "engine/serialization/JsonRecord.h"
#include "gameplay/AudioManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/GrabableCharacter.h"
#include "gameplay/Level.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UiManager.h"
#include "support/EngineFixture.h"
#include "support/FakePrefsStore.h"
#include "support/FakeResourceLoader.h"

namespace gameplay_test {

/// The gameplay scene without physics or hand, built from a scene file as the game builds its
/// own: GameManager, LevelManager, UiManager with its text, panel and restart button, and the
/// AudioManager. Level templates LevelPrefabs/Level0.. hold characters that the test releases
/// by raising their `onRelease`, as the hand does. Skins Skins/Skin0..2 and emoji props
/// Emojis/Emoji0..40 exist (one beyond the configured counts, so that a draw out of range shows).
class LevelLoopFixture : public testing_support::EngineFixture {
  protected:
    static constexpr const char* kConfiguredMaterial = "Materials/Configured";
    static constexpr const char* kOwnMaterial = "Materials/Own";

    LevelLoopFixture() : loader_(engine()) {
        builtins::RegisterTypes(engine().types());
        gameplay::RegisterTypes(engine().types());
        engine().services().Set<platform::PrefsStore>(&prefs_);
        engine().services().Set<platform::ResourceLoader>(&loader_);
        loader_.AddMaterial(kConfiguredMaterial);
        loader_.AddMaterial(kOwnMaterial);
        for (int i = 0; i < 3; ++i) {
            loader_.AddMaterial("Skins/Skin" + std::to_string(i));
        }
        for (int i = 0; i <= 40; ++i) {
            loader_.AddTemplate("Emojis/Emoji" + std::to_string(i), EmojiJson(i));
        }
        for (const char* kind : {"Web", "Scream", "Grunt"}) {
            loader_.AddClip(std::string("Audio/") + kind + "0");
            loader_.AddClip(std::string("Audio/") + kind + "1");
        }
    }

    /// A level template with `characters` characters; the character at `ownMaterialAt` keeps
    /// its own material (randomMat false).
    static std::string LevelJson(int index, int characters, int ownMaterialAt = -1) {
        std::string list;
        std::string children;
        for (int k = 0; k < characters; ++k) {
            const std::string c = "c" + std::to_string(k);
            const bool own = k == ownMaterialAt;
            list += std::string(k ? "," : "") + R"({"ref": ")" + c + R"("})";
            children += std::string(k ? "," : "") + R"({"name": "Character)" + std::to_string(k) +
                        R"(", "position": [)" + std::to_string(k) + R"(, 0, 0], "components": [
                {"type": "GrabableCharacter", "id": ")" +
                        c + R"(", "fields": {
                    "animator": {"ref": ")" +
                        c + R"(-anim"},
                    "skinnedMeshRenderer": {"ref": ")" +
                        c + R"(-skin"},
                    "emojiParent": {"ref": ")" +
                        c + R"(-emoji"},
                    "randomMat": )" +
                        (own ? "false" : "true") + R"(,
                    "pushOnRelese": true}},
                {"type": "Animator", "id": ")" +
                        c + R"(-anim"},
                {"type": "SkinnedMeshRenderer", "id": ")" +
                        c + R"(-skin",
                 "fields": {"material": {"asset": ")" +
                        (own ? kOwnMaterial : kConfiguredMaterial) +
                        R"("}}}],
              "children": [{"name": "EmojiParent", "id": ")" +
                        c + R"(-emoji", "position": [0, 2, 0]}]})";
        }
        return R"({"kind": "template", "root": {"name": "Level)" + std::to_string(index) +
               R"(", "components": [{"type": "Level", "fields": {"characters": [)" + list +
               R"(]}}], "children": [)" + children + "]}}";
    }

    static std::string EmojiJson(int index) {
        return R"({"kind": "template", "root": {"name": "Emoji)" + std::to_string(index) +
               R"(", "position": [0, 0.5, 0], "components": [{"type": "MeshRenderer", "fields": {"mesh": "billboard"}}]}})";
    }

    /// Level templates 0..count-1 with 1, 2, 3, ... characters (at most six).
    void AddLevels(int count) {
        for (int i = 0; i < count; ++i) {
            loader_.AddTemplate("LevelPrefabs/Level" + std::to_string(i),
                                LevelJson(i, std::min(i + 1, 6)));
        }
    }

    /// Builds the scene's objects, not yet woken, so that the test may change fields first.
    void BuildScene(int maxLevels = 3) {
        const char* scene = R"({"kind": "scene", "objects": [
          {"name": "GameManager", "components": [
            {"type": "GameManager", "id": "gameManager",
             "fields": {"uiManager": {"ref": "uiManager"}, "levelManager": {"ref": "levelManager"}}},
            {"type": "LevelManager", "id": "levelManager"},
            {"type": "UiManager", "id": "uiManager",
             "fields": {"levelText": {"ref": "levelText"}, "LevelCompletePanel": {"ref": "panel"}}}]},
          {"name": "Canvas", "children": [
            {"name": "LevelText", "components": [{"type": "Text", "id": "levelText", "fields": {"text": "-"}}]},
            {"name": "LevelCompletePanel", "id": "panel", "active": false},
            {"name": "RestartButton", "components": [{"type": "Button", "id": "restart",
              "fields": {"onClick": [{"target": "uiManager", "method": "RestartLevelButton"}]}}]}]},
          {"name": "AudioManager", "components": [
            {"type": "AudioSource", "id": "audioSource"},
            {"type": "AudioManager", "fields": {"audioSource": {"ref": "audioSource"},
              "webClips": [{"asset": "Audio/Web0"}, {"asset": "Audio/Web1"}],
              "screamClips": [{"asset": "Audio/Scream0"}, {"asset": "Audio/Scream1"}],
              "gruntClips": [{"asset": "Audio/Grunt0"}, {"asset": "Audio/Grunt1"}]}}]}
        ]})";
        auto document = engine::serial::SceneDocument::Parse(
            *engine::serial::ParseJson(scene, "TestGameplay.json"), "TestGameplay.json",
            engine().types());
        roots_.clear();
        ASSERT_TRUE(document->Build(
            engine(), nullptr, [this](const std::string& p) { return loader_.Find(p); }, roots_));
        for (engine::GameObject* root : roots_) {
            if (auto gm = root->GetComponent<gameplay::GameManager>()) {
                gameManager_ = gm.Get();
                levelManager_ = root->GetComponent<gameplay::LevelManager>().Get();
                uiManager_ = root->GetComponent<gameplay::UiManager>().Get();
            }
            if (auto audio = root->GetComponent<builtins::AudioSource>()) {
                audioSource_ = audio.Get();
            }
            if (auto restart = root->GetComponentInChildren<builtins::Button>()) {
                restartButton_ = restart.Get();
            }
        }
        levelManager_->maxLevels = maxLevels;
    }

    /// Wakes the scene built by BuildScene; the GameManager starts the first level next frame.
    void WakeScene() {
        for (engine::GameObject* root : roots_) {
            engine().WakeTree(*root);
        }
    }

    void StartScene(int maxLevels = 3) {
        BuildScene(maxLevels);
        WakeScene();
    }

    gameplay::Level* CurrentLevel() {
        return gameManager_ ? gameManager_->CurrentLevel().Get() : nullptr;
    }

    engine::Ref<gameplay::Level> CurrentLevelRef() {
        return gameManager_ ? gameManager_->CurrentLevel() : engine::Ref<gameplay::Level>();
    }

    /// Runs frames until a level copy other than `previous` is in place; false after 90 frames,
    /// which covers the extra second of a completion with an ad break and the load after it.
    /// (Handles, not addresses: a new copy may reuse the memory of the one destroyed.)
    bool RunUntilLevelPlaced(const engine::Ref<gameplay::Level>& previous = {}) {
        for (int i = 0; i < 90; ++i) {
            if (CurrentLevel() && !(CurrentLevelRef() == previous)) {
                return true;
            }
            Frame();
        }
        return false;
    }

    /// Raises the release of `character`, as the hand does when it lets go.
    static void Release(gameplay::GrabableCharacter& character) { character.onRelease.Invoke(); }
    static void Grab(gameplay::GrabableCharacter& character) { character.onClicked.Invoke(); }

    /// Releases every listed character of the current level.
    void ReleaseAll() {
        const auto list = CurrentLevel()->characters;
        for (const auto& c : list) {
            Release(*c);
        }
    }

    /// Plays the current level to its end and runs until the next one is placed.
    void FinishLevel() {
        const engine::Ref<gameplay::Level> finished = CurrentLevelRef();
        ReleaseAll();
        RunFor(3.0);
        ASSERT_TRUE(RunUntilLevelPlaced(finished));
    }

    std::string HudText() const { return uiManager_->levelText->text; }
    bool PanelShown() const { return uiManager_->LevelCompletePanel->activeSelf(); }
    std::vector<std::string> LevelLoads() const { return loader_.RequestsOf("LevelPrefabs/"); }

    test::FakePrefsStore prefs_;
    test::FakeResourceLoader loader_;
    std::vector<engine::GameObject*> roots_;
    gameplay::GameManager* gameManager_ = nullptr;
    gameplay::LevelManager* levelManager_ = nullptr;
    gameplay::UiManager* uiManager_ = nullptr;
    builtins::AudioSource* audioSource_ = nullptr;
    builtins::Button* restartButton_ = nullptr;
};

}  // namespace gameplay_test
