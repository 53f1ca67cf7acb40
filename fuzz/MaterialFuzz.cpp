// Material files (and whatever else an asset file may claim to be) through the loader.

#include <cstddef>
#include <cstdint>

#include "backends/assets/FileResourceLoader.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::VirtualClock clock;
    static engine::Engine engine([] {
        engine::EngineConfig config;
        config.clock = &clock;
        return config;
    }());
    fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
    folder.Write("Skins/Fuzz.json", data, size);
    platform::FileResourceLoader loader(engine, folder.Path());
    (void)loader.LoadMaterial("Skins/Fuzz");
    return 0;
}
