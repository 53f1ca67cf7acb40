#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "backends/sdl/AudioMixer.h"
#include "platform/AudioOutput.h"

namespace platform::sdl {

/// Sound through SDL2: a 48 kHz stereo stream fed by an AudioMixer on SDL's audio thread.
/// When SDL finds no usable device it falls back to SDL's `dummy` driver (sound goes nowhere,
/// the game goes on) and says so in one log line. Create and destroy on the main thread.
class SdlAudioOutput final : public AudioOutput {
  public:
    static constexpr int kSampleRate = 48000;

    /// Opens the device (or the dummy one); none, with a log line, when SDL has no audio at all.
    static std::unique_ptr<SdlAudioOutput> Open();
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void PlayOneShot(std::uint32_t sourceId, const engine::AudioClip& clip, float volume) override;

    /// SDL's name of the driver in use ("pulseaudio", "alsa", "dummy", ...).
    const std::string& driver() const { return driver_; }
    const AudioMixer& mixer() const { return *mixer_; }

    /// SDL's audio callback; `mixer` is the AudioMixer. Audio thread.
    static void Callback(void* mixer, std::uint8_t* stream, int bytes);

  private:
    SdlAudioOutput(std::uint32_t device, std::unique_ptr<AudioMixer> mixer, std::string driver);

    std::uint32_t device_;
    std::string driver_;
    std::unique_ptr<AudioMixer> mixer_;
};

}  // namespace platform::sdl
