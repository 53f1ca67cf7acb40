/*
 * Plays overlapping sounds by turning each clip into stereo floats at the output rate and summing
 * them on demand. Play adds a voice under the lock; Mix adds up the voices and moves their
 * positions on. A finished voice stays in the list, silent, until the next Play that starts a
 * sound removes it. MixS16 runs Mix through scratch_, which the lock does not cover, so its calls
 * must not overlap.
 */
#include "backends/sdl/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/Asset.h"

namespace platform::sdl {
namespace {

/// The clip as interleaved stereo floats at `rate` frames per second (linear interpolation).
std::vector<float> ConvertClip(const engine::AudioClip& clip, int rate) {
    const int channels = clip.channels;
    if (channels < 1 || clip.sampleRate < 1 || clip.samples.empty()) {
        return {};
    }
    const std::size_t inFrames = clip.samples.size() / static_cast<std::size_t>(channels);
    if (inFrames == 0) {
        return {};
    }
    auto sample = [&](std::size_t frame, int channel) {
        // Mono clips give their one channel to both sides; channels past the second are not read.
        const int c = std::min(channel, channels - 1);
        return static_cast<float>(clip.samples[frame * static_cast<std::size_t>(channels) +
                                               static_cast<std::size_t>(c)]) /
               32768.0f;
    };
    // Input frames per output frame. From 22050 to 44100 the step is 0.5, so 100 frames become
    // 200, and output frame 3 reads position 1.5, halfway between frames 1 and 2.
    const double step = static_cast<double>(clip.sampleRate) / static_cast<double>(rate);
    const auto outFrames =
        static_cast<std::size_t>(std::ceil(static_cast<double>(inFrames) / step));
    std::vector<float> out(outFrames * AudioMixer::kChannels);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double at = static_cast<double>(i) * step;
        // Positions past the last input frame hold its value, as there is no next frame to blend
        // with.
        const auto i0 = std::min(static_cast<std::size_t>(at), inFrames - 1);
        const std::size_t i1 = std::min(i0 + 1, inFrames - 1);
        const auto t = static_cast<float>(at - static_cast<double>(i0));
        for (int c = 0; c < AudioMixer::kChannels; ++c) {
            out[i * AudioMixer::kChannels + static_cast<std::size_t>(c)] =
                sample(i0, c) + (sample(i1, c) - sample(i0, c)) * t;
        }
    }
    return out;
}

}  // namespace

// A rate of at least 1 keeps ConvertClip's step finite, and sizing scratch_ here spares MixS16 an
// allocation.
AudioMixer::AudioMixer(int sampleRate)
    : sampleRate_(std::max(sampleRate, 1)),
      scratch_(static_cast<std::size_t>(kScratchFrames) * kChannels) {}

void AudioMixer::Play(std::uint32_t sourceId, const engine::AudioClip& clip, float volume) {
    // Convert before taking the lock: the audio thread never waits for a resampling.
    auto frames = std::make_shared<const std::vector<float>>(ConvertClip(clip, sampleRate_));
    if (frames->empty()) {
        return;
    }
    Voice voice;
    voice.sourceId = sourceId;
    voice.frames = std::move(frames);
    // std::clamp would let a NaN through, and it would spread into the whole mix; such a volume
    // plays silent instead.
    voice.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;

    // Voices that ended are dropped here, on the main thread; their samples are freed after
    // the lock is released, so the audio thread neither allocates nor frees.
    std::vector<Voice> ended;
    {
        std::lock_guard lock(mutex_);
        voice.serial = nextSerial_++;
        for (Voice& v : voices_) {
            if (v.Ended()) {
                ended.push_back(std::move(v));
            }
        }
        // Moving a voice out left its frames pointer null, which marks it for removal. This comes
        // before the count, so finished voices do not use up the source's limit.
        std::erase_if(voices_, [](const Voice& v) { return !v.frames; });
        int count = 0;
        auto oldest = voices_.end();
        for (auto it = voices_.begin(); it != voices_.end(); ++it) {
            if (it->sourceId == sourceId) {
                ++count;
                if (oldest == voices_.end() || it->serial < oldest->serial) {
                    oldest = it;
                }
            }
        }
        // The old voice moves to ended first; overwriting it directly could free its samples under
        // the lock.
        if (count >= kMaxVoicesPerSource && oldest != voices_.end()) {
            ended.push_back(std::move(*oldest));
            *oldest = std::move(voice);
        } else {
            voices_.push_back(std::move(voice));
        }
    }
}

void AudioMixer::Mix(float* out, int frames) {
    if (frames <= 0) {
        return;
    }
    const auto samples = static_cast<std::size_t>(frames) * kChannels;
    std::fill(out, out + samples, 0.0f);
    {
        std::lock_guard lock(mutex_);
        for (Voice& voice : voices_) {
            const std::vector<float>& data = *voice.frames;
            const std::size_t total = data.size() / kChannels;
            // A voice with 100 frames left adds 100 to a 512-frame request and leaves the rest as
            // it was. Position thus stops at total, the subtraction cannot wrap, and an ended
            // voice adds nothing.
            const std::size_t count =
                std::min(static_cast<std::size_t>(frames), total - voice.position);
            const float* src = data.data() + voice.position * kChannels;
            for (std::size_t i = 0; i < count * kChannels; ++i) {
                out[i] += src[i] * voice.volume;
            }
            voice.position += count;
        }
    }
    for (std::size_t i = 0; i < samples; ++i) {
        // Clipping waits for the full sum: two voices at 0.8 make 1.6, written as 1.0.
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

void AudioMixer::MixS16(std::int16_t* out, int frames) {
    while (frames > 0) {
        // A request of 10000 frames runs as 4096, 4096 and 1808.
        const int chunk = std::min(frames, kScratchFrames);
        Mix(scratch_.data(), chunk);
        const auto samples = static_cast<std::size_t>(chunk) * kChannels;
        for (std::size_t i = 0; i < samples; ++i) {
            out[i] = static_cast<std::int16_t>(std::lround(scratch_[i] * 32767.0f));
        }
        out += samples;
        frames -= chunk;
    }
}

int AudioMixer::ActiveVoices(std::uint32_t sourceId) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
        // Ended voices may still be in the list, so they are filtered out here.
        return !v.Ended() && (sourceId == 0 || v.sourceId == sourceId);
    }));
}

}  // namespace platform::sdl
