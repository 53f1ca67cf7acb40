#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
class AudioClip;
}

namespace platform::sdl {

/// Mixes one-shot sounds into an interleaved stereo stream. Each play starts a voice of its
/// own, tagged with the source that played it, so a new shot mixes over what the source still
/// plays instead of cutting it. Play is called on the main thread, Mix on the audio thread; a
/// lock guards the voices, and Mix neither allocates nor frees (Play drops ended voices).
class AudioMixer {
  public:
    /// Voices a source keeps at once; a further shot on it replaces its oldest voice.
    static constexpr int kMaxVoicesPerSource = 8;
    static constexpr int kChannels = 2;

    /// `sampleRate`: frames per second of the output stream (at least 1).
    explicit AudioMixer(int sampleRate);

    /// Starts `clip` (mono or stereo, any rate) at `volume` (0..1, clamped) on `sourceId`. The
    /// samples are converted to the output rate and copied, so the clip may go at once.
    void Play(std::uint32_t sourceId, const engine::AudioClip& clip, float volume);

    /// Writes `frames` interleaved stereo frames, the sum of every voice, clipped to -1..1.
    void Mix(float* out, int frames);
    /// The same as 16-bit samples.
    void MixS16(std::int16_t* out, int frames);

    int sampleRate() const { return sampleRate_; }
    /// Voices still playing; `sourceId` 0 counts every source's.
    int ActiveVoices(std::uint32_t sourceId = 0) const;

  private:
    struct Voice {
        std::uint32_t sourceId = 0;
        std::uint64_t serial = 0;
        std::shared_ptr<const std::vector<float>> frames;  // interleaved stereo, output rate
        std::size_t position = 0;                          // in frames
        float volume = 1.0f;
        bool Ended() const { return !frames || position * kChannels >= frames->size(); }
    };
    static constexpr int kScratchFrames = 4096;

    int sampleRate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::uint64_t nextSerial_ = 1;
    std::vector<float> scratch_;
};

}  // namespace platform::sdl
