#include "app/Game.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ads/AdsIds.h"
#include "app/AdDecisionRecord.h"
#include "app/AdInspector.h"
#include "app/AdLayerChecks.h"
#include "app/AlertDialogs.h"
#include "app/ComponentTypes.h"
#include "app/DataDir.h"
#include "app/PlatformServices.h"
#include "app/PrefsFrameSaver.h"
#include "app/SandboxFiles.h"
#include "backends/assets/FileResourceLoader.h"
#include "backends/bullet/PhysicsWorldFactory.h"
#include "backends/sim/SandboxAdUnits.h"
#include "backends/sim/SandboxAttributionKey.h"
#include "backends/sim/SimMediationSdk.h"
#include "backends/sqlite/SqlitePrefsStore.h"
#include "builtins/PhysicsSystem.h"
#include "builtins/ScriptedPointer.h"
#include "builtins/UiEventSystem.h"
#include "engine/Log.h"
#include "gameplay/LevelManager.h"
#include "gameplay/MainMenu.h"

namespace app {

// The menu's play button loads the gameplay scene by its place in the list.
static_assert(Game::kGameplaySceneIndex == gameplay::MainMenu::kGameplaySceneIndex);
static_assert(std::string_view(Game::kSceneList[Game::kGameplaySceneIndex]) == "Gameplay");

namespace {

/// Sets the saved level counters so that play starts at `level` (1 is the first): the levels
/// before it count as completed, and the level asset follows the loop over the packaged ones.
void StartAtLevel(platform::PrefsStore& prefs, int level, const std::filesystem::path& assetsDir) {
    int assets = 0;
    std::error_code ec;
    while (std::filesystem::exists(
        assetsDir / "LevelPrefabs" / ("Level" + std::to_string(assets) + ".json"), ec)) {
        ++assets;
    }
    const int completed = level - 1;
    prefs.SetInt(gameplay::LevelManager::kCurrentLevelKey, completed);
    prefs.SetInt(gameplay::LevelManager::kActualLevelKey, assets > 0 ? completed % assets : 0);
}

/// The mediation build settings of the data folder's ad settings file; without one, the test
/// account of the sandbox network the game runs on, said in one line that holds no value.
void LoadAdsIds(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / ads::AdsIds::kFileName;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        ads::AdsIds::LoadFromFile(file);
        return;
    }
    using platform::sim::SandboxAdUnits;
    ads::AdsIds::Values ids;
    ids.SDKKey = SandboxAdUnits::kSdkKey;
    ids.BannerAdUnitId = SandboxAdUnits::kBannerAdUnitId;
    ids.InterstitialAdUnitId = SandboxAdUnits::kInterstitialAdUnitId;
    ids.AppOpenAdUnitId_MAX = SandboxAdUnits::kAppOpenAdUnitId;
    ids.MRECBannerAdUnitId = SandboxAdUnits::kMRecAndRewardedAdUnitId;
    ids.RewardedAdUnitId = SandboxAdUnits::kMRecAndRewardedAdUnitId;
    ids.TenjinKey = platform::sim::SandboxAttributionKey::kAccountKey;
    ads::AdsIds::Set(ids);
    engine::Log::Info("Ad settings file " + file.string() +
                      " not found: the sandbox ad network's test account is used. For a real "
                      "account put its SDK key and ad unit identifiers there (SDKKey, "
                      "BannerAdUnitId, InterstitialAdUnitId, AppOpenAdUnitId_MAX, "
                      "MRECBannerAdUnitId, RewardedAdUnitId, TenjinKey)");
}

}  // namespace

Game::Game(const Options& options, const engine::ClockSource& clock,
           const std::filesystem::path& assetsDir)
    : dataDir_(app::PrepareDataDir(options.dataDir)),
      folderLock_(dataDir_),
      startScene_(options.scene) {
    engine::EngineConfig config;
    config.clock = &clock;
    config.seed = options.seed;
    engine_ = std::make_unique<engine::Engine>(config);
    RegisterComponentTypes(engine_->types());

    prefs_ = std::make_unique<platform::SqlitePrefsStore>(dataDir_ /
                                                          platform::SqlitePrefsStore::kFileName);
    if (options.level > 0) {
        StartAtLevel(*prefs_, options.level, assetsDir);
    }
    loader_ = std::make_unique<platform::FileResourceLoader>(*engine_, assetsDir);
    scenes_ = std::make_unique<platform::FileSceneSource>(*loader_);
    // The gameplay's scene is read while the menu shows.
    scenes_->ReadAhead(kMenuScene, kSceneList[kGameplaySceneIndex]);
    physicsWorld_ = platform::MakePhysicsWorld();
    physics_ = std::make_unique<builtins::PhysicsSystem>(*physicsWorld_);
    pointer_ = std::make_unique<builtins::ScriptedPointer>();
    uiEvents_ = std::make_unique<builtins::UiEventSystem>(*pointer_);

    LoadAdsIds(dataDir_);
    // Which copy of the game's files a run plays, beside the device and remote-configuration
    // lines that name the sandbox files.
    engine::Log::Info("Assets: " + assetsDir.string());
    // The device, the collector and the outside SDKs.
    std::string sandboxError;
    const std::optional<SandboxFiles> sandbox = FindSandboxFiles(options, dataDir_, sandboxError);
    if (!sandbox) {
        throw std::runtime_error(sandboxError);
    }
    platformServices_ = std::make_unique<PlatformServices>(
        *engine_, dataDir_, options.seed, *sandbox, options.faults, options.remoteOverrides);
    // The ad layer reaches the mediation SDK through the checks' recorder.
    adChecks_ = std::make_unique<AdLayerChecks>(*engine_, platformServices_->mediation());
    decisionRecord_ = std::make_unique<AdDecisionRecord>(platformServices_->recordFile());
    decisionsToTimeline_ = std::make_unique<AdDecisionsToTimeline>(adChecks_->timeline());

    engine::Services& services = engine_->services();
    services.Set<platform::PrefsStore>(prefs_.get());
    services.Set<platform::ResourceLoader>(loader_.get());
    services.Set<builtins::PhysicsSystem>(physics_.get());
    services.Set<platform::PointerInput>(pointer_.get());
    // The pointer samples first in the frame, the UI looks at what it sampled; the physics
    // system steps at the fixed rate.
    services.Set<builtins::UiEventSystem>(uiEvents_.get());
    engine_->AddFrameListener(pointer_.get());
    engine_->AddFrameListener(uiEvents_.get());
    engine_->AddFrameListener(physics_.get());
    prefsSaver_ = std::make_unique<PrefsFrameSaver>(*prefs_);
    engine_->AddFrameListener(prefsSaver_.get());
    alertDialogs_ = std::make_unique<AlertDialogs>(platformServices_->alerts());
    engine_->AddFrameListener(alertDialogs_.get());

    engine_->SetSceneSource(scenes_.get());
    engine_->SetSceneList({std::begin(kSceneList), std::end(kSceneList)});
}

Game::~Game() {
    // Components are destroyed while every service they may call still exists.
    engine_->Shutdown();
    engine_->RemoveFrameListener(alertDialogs_.get());
    engine_->RemoveFrameListener(prefsSaver_.get());
    engine_->RemoveFrameListener(physics_.get());
    engine_->RemoveFrameListener(uiEvents_.get());
    engine_->RemoveFrameListener(pointer_.get());
    // The orderly quit: what the game set reaches the file now, waiting a bounded time for a
    // lock that another program holds.
    prefs_->Flush();
}

void Game::Boot() {
    Boot(0);
    if (!startScene_.empty()) {
        // After the frame that builds the splash, at the start of the next one.
        engine_->AfterRelease(
            [this] { engine_->PostToMainThread([this] { engine_->LoadScene(startScene_); }); });
    }
}

void Game::Boot(int buildIndex) {
    engine_->LoadScene(buildIndex);
}

}  // namespace app
