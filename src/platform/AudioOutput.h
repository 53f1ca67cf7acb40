#pragma once

#include <cstdint>

#include "engine/Asset.h"

namespace platform {

/// Plays sounds. Main thread only; playback itself is mixed by the backend on its own thread.
/// It does not load clips (the ResourceLoader does) and has no notion of music or looping.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    /// Plays `clip` once on the source `sourceId`, mixed over whatever that source already plays.
    virtual void PlayOneShot(std::uint32_t sourceId, const engine::AudioClip& clip,
                             float volume) = 0;
};

}  // namespace platform
