// The WAVE reader of the asset loader on any bytes: it never reads outside them, and a sound it
// accepts is 16-bit PCM with channels and a rate, whole frames or not.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backends/assets/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto sound = platform::ReadWave(bytes, error);
    if (sound) {
        if (sound->channels <= 0 || sound->sampleRate <= 0 ||
            sound->samples.size() * sizeof(std::int16_t) > size) {
            std::abort();
        }
    } else if (error.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
