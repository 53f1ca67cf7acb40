// The ad settings file through its loader.

#include <cstddef>
#include <cstdint>

#include "ads/AdsIds.h"
#include "fuzz/FuzzFolder.h"

// Each input overwrites the same file in the process's folder, and the loader then reads it by the
// path Write returns.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
    ads::AdsIds::LoadFromFile(folder.Write(ads::AdsIds::kFileName, data, size));
    return 0;
}
