// Scene and template files through the loader: parsing, checking against the registered
// component types, and building the objects with every field read. Asset fields load the
// game's own assets.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/ComponentTypes.h"
#include "backends/assets/FileResourceLoader.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "fuzz/FuzzFolder.h"

namespace {

struct World {
    engine::VirtualClock clock;
    std::unique_ptr<engine::Engine> engine;

    World() {
        engine::EngineConfig config;
        config.clock = &clock;
        engine = std::make_unique<engine::Engine>(config);
        app::RegisterComponentTypes(engine->types());
        // The game's own assets, so that asset fields and nested templates load.
        const std::filesystem::path assets = std::filesystem::path(WEBGRAB_SOURCE_DIR) / "assets";
        for (const char* kind : {"Audio", "Emojis", "LevelPrefabs", "Materials", "Skins"}) {
            std::filesystem::create_directory_symlink(assets / kind,
                                                      fuzz::FuzzFolder::Get().Path() / kind);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
    folder.Write("Scenes/Fuzz.json", data, size);
    folder.Write("Fuzz.json", data, size);
    // A fresh loader each time: the loader keeps what it loaded.
    platform::FileResourceLoader loader(*world.engine, folder.Path());
    std::vector<engine::GameObject*> roots;
    if (auto scene = loader.LoadScene("Fuzz")) {
        scene->Build(
            *world.engine, nullptr, [&](const std::string& p) { return loader.Load(p); }, roots);
    }
    if (auto made = loader.LoadTemplate("Fuzz")) {
        if (engine::GameObject* root = made->BuildUnwoken(*world.engine, nullptr)) {
            roots.push_back(root);
        }
    }
    for (engine::GameObject* root : roots) {
        world.engine->Destroy(*root);
    }
    // Releases what was destroyed.
    world.engine->Tick();
    return 0;
}
