#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The sound of a RIFF WAVE file of signed 16-bit PCM samples, interleaved by channel.
struct WaveSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
};

/// Reads a RIFF WAVE file held in `bytes`. None, with `error` saying why, when it is not a WAVE
/// file, holds no "fmt " or "data" chunk, or its samples are not 16-bit PCM. Safe on any bytes:
/// sizes are checked against what the file holds, and a data chunk cut short keeps the whole
/// samples it has.
std::optional<WaveSound> ReadWave(std::string_view bytes, std::string& error);

}  // namespace platform
