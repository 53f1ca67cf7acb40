#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "backends/sqlite/SqlitePrefsStore.h"
#include "builtins/AudioSource.h"
#include "builtins/Camera.h"
#include "builtins/Collider.h"
#include "builtins/PhysicsSystem.h"
#include "builtins/Renderers.h"
#include "builtins/Rigidbody.h"
#include "builtins/ScriptedPointer.h"
#include "builtins/Ui.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "gameplay/GameManager.h"
#include "gameplay/GrabableCharacter.h"
#include "gameplay/Level.h"
#include "gameplay/LevelManager.h"
#include "gameplay/Player.h"
#include "gameplay/UiManager.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace gameplay_test {

/// The game as it ships: the gameplay scene and the packaged level assets on the Bullet world,
/// on a virtual clock, with a fresh data folder. The test plays through the primary pointer,
/// frame by frame, and looks at the scene's objects.
class GameplaySceneFixture : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    static std::filesystem::path AssetsDir() {
        if (const char* env = std::getenv("WEBGRAB_ASSETS")) {
            return env;
        }
        return std::filesystem::path(WEBGRAB_SOURCE_DIR) / "assets";
    }

    GameplaySceneFixture() {
        app::Options options;
        options.dataDir = data_.Path();
        options.seed = 11;
        game_ = std::make_unique<app::Game>(options, clock_, AssetsDir());
    }
    void TearDown() override { game_.reset(); }

    engine::Engine& engine() { return game_->engine(); }
    builtins::ScriptedPointer& pointer() { return game_->pointer(); }
    platform::PrefsStore& prefs() { return game_->prefs(); }

    void Frame(double seconds = kFrame) {
        clock_.Advance(seconds);
        engine().Tick();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Frame();
        }
    }
    void RunFor(double seconds) {
        const double end = clock_.RealSeconds() + seconds - 1e-9;
        while (clock_.RealSeconds() < end) {
            Frame();
        }
    }

    /// Loads the gameplay scene with the given stored counters and runs until its level is in
    /// place and dressed. Returns false when no level came.
    bool Boot(int storedIndex = 0, int storedCompleted = 0, int settleFrames = 10) {
        prefs().SetInt(gameplay::LevelManager::kActualLevelKey, storedIndex);
        prefs().SetInt(gameplay::LevelManager::kCurrentLevelKey, storedCompleted);
        game_->Boot(app::Game::kGameplaySceneIndex);
        Frame();
        player_ = engine().FindObjectOfType<gameplay::Player>();
        camera_ = engine().FindObjectOfType<builtins::Camera>();
        audio_ = engine().FindObjectOfType<builtins::AudioSource>();
        if (!player_ || !camera_ || !gameplay::GameManager::instance) {
            return false;
        }
        return RunUntilLevelPlaced({}, settleFrames);
    }

    gameplay::GameManager& Manager() { return *gameplay::GameManager::instance; }
    gameplay::LevelManager& Levels() { return *Manager().levelManager; }
    gameplay::UiManager& Hud() { return *Manager().uiManager; }
    engine::Ref<gameplay::Level> CurrentLevel() { return Manager().CurrentLevel(); }
    std::vector<engine::Ref<gameplay::GrabableCharacter>> Characters() {
        return CurrentLevel()->characters;
    }

    /// Runs until a level other than `previous` is placed, then `settleFrames` more for its
    /// skins and emojis.
    bool RunUntilLevelPlaced(const engine::Ref<gameplay::Level>& previous, int settleFrames = 10) {
        for (int i = 0; i < 30; ++i) {
            if (CurrentLevel() && !(CurrentLevel() == previous)) {
                Frames(settleFrames);
                return true;
            }
            Frame();
        }
        return false;
    }

    static std::vector<engine::GameObject*> Parts(gameplay::GrabableCharacter& c) {
        std::vector<engine::GameObject*> out;
        Collect(c.transform(), out);
        return out;
    }
    /// The heaviest part of a character: its torso.
    static engine::GameObject& Torso(gameplay::GrabableCharacter& c) {
        engine::GameObject* best = nullptr;
        for (engine::GameObject* p : Parts(c)) {
            if (!best || Mass(*p) > Mass(*best)) {
                best = p;
            }
        }
        return *best;
    }
    static float Mass(engine::GameObject& part) {
        return part.GetComponent<builtins::Rigidbody>()->mass;
    }

    glm::vec2 ScreenOf(const glm::vec3& world) const {
        const glm::vec3 s = camera_->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    builtins::Camera::Ray RayAt(const glm::vec2& screen) const {
        return camera_->ScreenPointToRay(screen);
    }
    /// What the web would meet at a screen point now.
    std::optional<builtins::PhysicsSystem::Hit> WebHitAt(const glm::vec2& screen) {
        const auto ray = RayAt(screen);
        return game_->physics().Raycast(ray.origin, ray.direction, player_->maxDistance,
                                        player_->layerMask);
    }
    bool GrabbableAt(const glm::vec2& screen) {
        const auto hit = WebHitAt(screen);
        return hit && hit->collider && hit->collider->gameObject().layer() == 8;
    }

    /// Presses on the torso of `c` and runs the frame; true when the hand holds something.
    bool PressOn(gameplay::GrabableCharacter& c) {
        pointer().Press(ScreenOf(Torso(c).transform().position()));
        Frame();
        return player_->isDragging;
    }
    void ReleasePointer() {
        pointer().Release();
        Frame();
    }

    /// Grabs and flings every listed character of the current level through the pointer.
    void ClearLevel() {
        for (int attempt = 0; attempt < 60 && CurrentLevel() && !Characters().empty(); ++attempt) {
            const auto list = Characters();
            auto& c = *list[static_cast<std::size_t>(attempt) % list.size()];
            if (PressOn(c)) {
                const glm::vec2 from = pointer().Primary().position;
                for (int i = 1; i <= 10; ++i) {
                    pointer().MoveTo(from + glm::vec2(0.0f, 20.0f * static_cast<float>(i)));
                    Frame();
                }
            }
            ReleasePointer();
            Frames(5);
        }
        ASSERT_TRUE(CurrentLevel() && Characters().empty()) << "the level could not be cleared";
    }

    /// Clears the level and runs until the next one is placed.
    void FinishLevel() {
        const auto finished = CurrentLevel();
        ClearLevel();
        RunFor(3.0);
        ASSERT_TRUE(RunUntilLevelPlaced(finished));
    }

    testing_support::LogCapture log_;
    test::TempFolder data_;
    engine::VirtualClock clock_;
    std::unique_ptr<app::Game> game_;
    engine::Ref<gameplay::Player> player_;
    engine::Ref<builtins::Camera> camera_;
    engine::Ref<builtins::AudioSource> audio_;

  private:
    static void Collect(engine::Transform& t, std::vector<engine::GameObject*>& out) {
        engine::GameObject& o = t.gameObject();
        if (o.GetComponent<builtins::Collider>() && o.GetComponent<builtins::Rigidbody>()) {
            out.push_back(&o);
        }
        for (engine::Transform* child : t.children()) {
            Collect(*child, out);
        }
    }
};

}  // namespace gameplay_test
