#include "app/Game.h"

#include "app/ComponentTypes.h"
#include "platform/DataDir.h"
#include "platform/assets/FileResourceLoader.h"
#include "platform/sqlite/SqlitePrefsStore.h"

namespace app {

Game::Game(const Options& options, const engine::ClockSource& clock,
           const std::filesystem::path& assetsDir)
    : dataDir_(platform::PrepareDataDir(options.dataDir)) {
    engine::EngineConfig config;
    config.clock = &clock;
    config.seed = options.seed;
    engine_ = std::make_unique<engine::Engine>(config);
    RegisterComponentTypes(engine_->types());

    prefs_ = std::make_unique<platform::SqlitePrefsStore>(dataDir_ /
                                                          platform::SqlitePrefsStore::kFileName);
    loader_ = std::make_unique<platform::FileResourceLoader>(*engine_, assetsDir);
    scenes_ = std::make_unique<platform::FileSceneSource>(*loader_);

    engine::Services& services = engine_->services();
    services.Set<platform::PrefsStore>(prefs_.get());
    services.Set<platform::ResourceLoader>(loader_.get());

    engine_->SetSceneSource(scenes_.get());
    engine_->SetSceneList({std::begin(kSceneList), std::end(kSceneList)});
}

Game::~Game() {
    // Components are destroyed while every service they may call still exists.
    engine_->Shutdown();
}

void Game::Boot() {
    engine_->LoadScene(0);
}

}  // namespace app
