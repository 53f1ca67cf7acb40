#pragma once

#include <filesystem>
#include <memory>

#include "app/Options.h"
#include "engine/Clock.h"
#include "engine/Engine.h"

namespace platform {
class FileResourceLoader;
class FileSceneSource;
class SqlitePrefsStore;
}  // namespace platform

namespace app {

/// The game wired together: the clock, the engine with every component type, the platform
/// backends as services, and the scene list. The same wiring serves the window, the headless
/// runner and the scenario tests.
class Game {
  public:
    /// The scenes of the build, in order: the splash first, the gameplay scene at index 1.
    static constexpr const char* kSceneList[] = {"Splash", "Gameplay", "MainMenu"};

    /// `clock` outlives the game. Throws std::runtime_error when the data folder cannot be made.
    Game(const Options& options, const engine::ClockSource& clock,
         const std::filesystem::path& assetsDir);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::Engine& engine() { return *engine_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    /// Loads the first scene of the list at the end of the next frame.
    void Boot();

  private:
    std::filesystem::path dataDir_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<platform::SqlitePrefsStore> prefs_;
    std::unique_ptr<platform::FileResourceLoader> loader_;
    std::unique_ptr<platform::FileSceneSource> scenes_;
};

}  // namespace app
