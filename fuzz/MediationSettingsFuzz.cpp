// The sandbox ad network's settings file through its loader and the check of its values.

#include <cstddef>
#include <cstdint>

#include "backends/sim/MediationSettings.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
    folder.Write(platform::sim::MediationSettings::kFileName, data, size);
    (void)platform::sim::MediationSettings::Load(folder.Path());
    return 0;
}
