// The simulator settings file through its loader and the check of its values.

#include <cstddef>
#include <cstdint>

#include "backends/sim/SimSettings.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
    folder.Write(platform::sim::SimSettings::kFileName, data, size);
    (void)platform::sim::SimSettings::Load(folder.Path());
    return 0;
}
