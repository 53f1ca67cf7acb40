#include "backends/sdl/SdlAudioOutput.h"

#include <SDL.h>

#include "backends/sdl/QuietStderr.h"
#include "engine/Log.h"

namespace platform::sdl {
namespace {

/// Opens the default device of the current driver, paused; 0 when it cannot.
SDL_AudioDeviceID OpenDevice(AudioMixer* mixer) {
    SDL_AudioSpec want{};
    want.freq = SdlAudioOutput::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = mixer;
    SDL_AudioSpec have{};
    return SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
}

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open() {
    // SDL converts to what the hardware takes, so the stream is always 48 kHz stereo and the
    // mixer can exist before the device: the callback's user data.
    auto mixer = std::make_unique<AudioMixer>(kSampleRate);
    SDL_AudioDeviceID device = 0;
    std::string failure;
    std::string dummyFailure;
    bool onDummy = false;
    {
        // The sound libraries print lines of their own for a device they cannot open; the
        // failure is said once, in the warning below, from SDL's error text.
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            device = OpenDevice(mixer.get());
            if (device == 0) {
                failure = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        } else {
            failure = SDL_GetError();
        }
        if (device == 0) {
            onDummy = true;
            // NOTE: SDL reads the driver from this hint when audio starts; only an override
            // beats $SDL_AUDIODRIVER. It is reset at once so that a later start tries the
            // devices again.
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
                device = OpenDevice(mixer.get());
            }
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
            if (device == 0) {
                dummyFailure = SDL_GetError();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (device == 0) {
        engine::Log::Warning("No sound: SDL has no audio device (" + failure +
                             ") and its dummy driver did not start (" + dummyFailure + ")");
        return nullptr;
    }
    if (onDummy) {
        engine::Log::Warning("No usable sound device (" + failure +
                             "): playing through SDL's dummy audio driver, so nothing is heard");
    }
    const char* name = SDL_GetCurrentAudioDriver();
    std::unique_ptr<SdlAudioOutput> output(
        new SdlAudioOutput(device, std::move(mixer), name ? name : ""));
    // Devices open paused: the sound starts now that the output owns the mixer.
    SDL_PauseAudioDevice(device, 0);
    return output;
}

SdlAudioOutput::SdlAudioOutput(std::uint32_t device, std::unique_ptr<AudioMixer> mixer,
                               std::string driver)
    : device_(device), driver_(std::move(driver)), mixer_(std::move(mixer)) {}

SdlAudioOutput::~SdlAudioOutput() {
    // Closing waits for the callback to return; the mixer goes after.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Callback(void* mixer, std::uint8_t* stream, int bytes) {
    const int frames = bytes / static_cast<int>(sizeof(std::int16_t) * AudioMixer::kChannels);
    // SDL's stream is 16-bit samples, aligned for them.
    auto* samples = reinterpret_cast<std::int16_t*>(stream);  // NOLINT: the stream's own format
    static_cast<AudioMixer*>(mixer)->MixS16(samples, frames);
}

void SdlAudioOutput::PlayOneShot(std::uint32_t sourceId, const engine::AudioClip& clip,
                                 float volume) {
    mixer_->Play(sourceId, clip, volume);
}

}  // namespace platform::sdl
