#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/DataDirLock.h"
#include "app/Options.h"
#include "engine/Clock.h"
#include "engine/Engine.h"

namespace platform {
class FileResourceLoader;
class FileSceneSource;
class PhysicsWorld;
class SqlitePrefsStore;
}  // namespace platform
namespace builtins {
class PhysicsSystem;
class ScriptedPointer;
class UiEventSystem;
}  // namespace builtins

namespace app {

class AdLayerChecks;
class AdDecisionRecord;
class AdDecisionsToTimeline;
class AlertDialogs;
class PlatformServices;
class PrefsFrameSaver;

/// The game wired together: the clock, the engine with every component type, the platform
/// backends as services (prefs, assets, the physics world with its system, the primary
/// pointer and the UI event routing on it, and the device, the collector and the simulated SDKs
/// of PlatformServices), and the scene list. The same wiring serves the window, the headless
/// runner and the scenario tests. What the game sets in the preferences reaches the file at the
/// end of the frame that set it, on pause, and when the game is destroyed (PrefsFrameSaver).
///
/// The data folder holds, besides the preferences: "ads-settings.json", the build settings of
/// the ad accounts (ads::AdsIds; without it the sandbox network's test account serves every
/// format: platform::sim::SandboxAdUnits, with platform::sim::SandboxAttributionKey),
/// "sim-settings.json", what the
/// simulated SDKs do (platform::sim::SimSettings), and "sim-record.jsonl", the record of every
/// call the simulated SDKs received and of every decision of the ad controller
/// (AdDecisionRecord), each run beginning with a line that names it (platform::sim::SimRecord), and
/// optionally "remote-config.json" and "remote-config/NAME.json", what the simulated
/// remote-configuration backend answers (app::SandboxFiles). Throws std::runtime_error as well when
/// the device profile or remote variant of `options` cannot be found or the profile cannot be read.
///
/// The game holds its data folder's lock (DataDirLock) from before the preferences open until
/// after they close: a second Game on the same folder, in this process or another, throws
/// DataFolderInUse from its constructor.
class Game {
  public:
    /// The scenes of the build, in order: the splash first, the gameplay scene at index 1, the
    /// developer's ad test panel last.
    static constexpr const char* kSceneList[] = {"Splash", "Gameplay", "MainMenu", "AdsTest"};
    static constexpr int kGameplaySceneIndex = 1;
    static constexpr const char* kMenuScene = "MainMenu";
    static constexpr const char* kAdsTestScene = "AdsTest";

    /// `clock` outlives the game. Throws std::runtime_error when the data folder cannot be made,
    /// DataFolderInUse when another game holds it.
    Game(const Options& options, const engine::ClockSource& clock,
         const std::filesystem::path& assetsDir);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::Engine& engine() { return *engine_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    /// The primary pointer of the game (the PointerInput service): the bot, the tests and the
    /// desktop frontend drive it.
    builtins::ScriptedPointer& pointer() { return *pointer_; }
    /// Routes the primary pointer to the UI's buttons (the UiEventSystem service): a press and
    /// release on a button clicks it, whoever drives the pointer.
    builtins::UiEventSystem& uiEvents() { return *uiEvents_; }
    builtins::PhysicsSystem& physics() { return *physics_; }
    platform::SqlitePrefsStore& prefs() { return *prefs_; }
    /// The platform's services: the simulated SDKs behind them.
    PlatformServices& platformServices() { return *platformServices_; }
    /// The ad layer's invariants and timeline, watched at every call, notification and frame.
    AdLayerChecks& adChecks() { return *adChecks_; }
    /// The native alerts drawn as dialogs in the scene's UI, whose buttons close them.
    AlertDialogs& alertDialogs() { return *alertDialogs_; }

    /// Loads the first scene of the list at the end of the next frame; with a start scene
    /// (Options::scene), that scene replaces it a frame later, so that the object the splash
    /// keeps across scene loads (the ad controller, the analytics manager) is there.
    void Boot();
    /// Loads the scene at `buildIndex` of the list at the end of the next frame.
    void Boot(int buildIndex);

  private:
    std::filesystem::path dataDir_;
    // Declared before the preferences, so it goes after them.
    DataDirLock folderLock_;
    std::string startScene_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<platform::SqlitePrefsStore> prefs_;
    std::unique_ptr<PrefsFrameSaver> prefsSaver_;
    std::unique_ptr<platform::FileResourceLoader> loader_;
    std::unique_ptr<platform::FileSceneSource> scenes_;
    std::unique_ptr<platform::PhysicsWorld> physicsWorld_;
    std::unique_ptr<builtins::PhysicsSystem> physics_;
    std::unique_ptr<builtins::ScriptedPointer> pointer_;
    std::unique_ptr<builtins::UiEventSystem> uiEvents_;
    std::unique_ptr<PlatformServices> platformServices_;
    // Between the ad layer and the mediation backend: goes before the backend does.
    std::unique_ptr<AdLayerChecks> adChecks_;
    std::unique_ptr<AlertDialogs> alertDialogs_;
    /// The ad controller's decisions in the record file; gone before the file.
    std::unique_ptr<AdDecisionRecord> decisionRecord_;
    /// The decisions in the checks' timeline too, in every run (window, headless, check).
    std::unique_ptr<AdDecisionsToTimeline> decisionsToTimeline_;
};

}  // namespace app
