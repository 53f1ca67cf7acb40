/*
 * Checks AudioMixer by the samples it puts out. The clips hold one constant value, so the expected
 * output at any frame is the sum of the voices sounding there, cut to the range. Each call to mix
 * moves all voices on, so the order and the lengths of the play and mix calls decide what
 * overlaps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "backends/sdl/AudioMixer.h"
#include "engine/Asset.h"

namespace {

using platform::sdl::AudioMixer;

/// A mono clip of `frames` samples of constant `value` (-1..1) at `rate`.
std::shared_ptr<engine::AudioClip> Constant(float value, int frames, int rate = 48000,
                                            int channels = 1) {
    auto clip = std::make_shared<engine::AudioClip>("Audio/Test");
    clip->sampleRate = rate;
    clip->channels = channels;
    // A clip declared with no channels still gets samples, so the case that uses it fails on the
    // channel count alone and not on missing data. The value is rounded to 16 bits: 0.25 becomes
    // 8192, which is why the tests compare with a small tolerance.
    clip->samples.assign(static_cast<std::size_t>(frames * std::max(channels, 1)),
                         static_cast<std::int16_t>(std::lround(value * 32767.0f)));
    return clip;
}

// Returns interleaved stereo, so the left sample of frame i is at 2 * i and the right one just
// after it.
std::vector<float> Mix(AudioMixer& mixer, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * AudioMixer::kChannels);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(AudioMixerTest, ASecondShotMixesOverWhatTheSourceStillPlays) {
    AudioMixer mixer(48000);
    mixer.Play(1, *Constant(0.25f, 100), 1.0f);
    const std::vector<float> first = Mix(mixer, 40);
    EXPECT_NEAR(first[0], 0.25f, 1e-3f);
    EXPECT_NEAR(first[1], 0.25f, 1e-3f) << "a mono clip plays on both channels";

    mixer.Play(1, *Constant(0.25f, 100), 1.0f);
    EXPECT_EQ(mixer.ActiveVoices(1), 2);
    // The first shot has 100 - 40 = 60 frames left, so both voices sound right up to the last
    // sample of this block.
    const std::vector<float> both = Mix(mixer, 60);
    EXPECT_NEAR(both[0], 0.5f, 1e-3f) << "the first shot is not cut by the second";
    EXPECT_NEAR(both.back(), 0.5f, 1e-3f);

    // The first shot has ended; the second goes on for its last 40 frames.
    const std::vector<float> rest = Mix(mixer, 60);
    EXPECT_NEAR(rest[0], 0.25f, 1e-3f);
    EXPECT_NEAR(rest[39 * 2], 0.25f, 1e-3f);
    EXPECT_EQ(rest[40 * 2], 0.0f);
    EXPECT_EQ(mixer.ActiveVoices(), 0);
}

TEST(AudioMixerTest, ClipsAreConvertedToTheOutputRateAndLayout) {
    struct Case {
        int rate;
        int channels;
        int frames;
        int expectedFrames;
    };
    // The expected length is frames * 48000 / rate: 480 frames at 24000 last 960 output frames,
    // and 441 at 44100 last 480.
    const Case cases[] = {
        {48000, 1, 480, 480},
        {24000, 1, 480, 960},
        {96000, 2, 960, 480},
        {44100, 1, 441, 480},
    };
    for (const Case& c : cases) {
        AudioMixer mixer(48000);
        mixer.Play(3, *Constant(0.5f, c.frames, c.rate, c.channels), 1.0f);
        // Longer than the longest case, so every clip ends inside the buffer and its length can be
        // counted from the samples that are not zero.
        const std::vector<float> out = Mix(mixer, 2000);
        int playing = 0;
        for (int i = 0; i < 2000; ++i) {
            if (out[static_cast<std::size_t>(i) * 2] != 0.0f) {
                ++playing;
                ASSERT_NEAR(out[static_cast<std::size_t>(i) * 2], 0.5f, 1e-3f);
                ASSERT_NEAR(out[static_cast<std::size_t>(i) * 2 + 1], 0.5f, 1e-3f);
            }
        }
        // Rate conversion may gain or lose one frame at the end of the clip.
        EXPECT_NEAR(playing, c.expectedFrames, 1) << c.rate << " Hz, " << c.channels << " ch";
    }
}

TEST(AudioMixerTest, ASourceKeepsItsNewestVoicesAndOthersAreUntouched) {
    AudioMixer mixer(48000);
    // Three plays past the limit must leave the count at the limit, while source 8 is counted on
    // its own.
    for (int i = 0; i < AudioMixer::kMaxVoicesPerSource + 3; ++i) {
        mixer.Play(7, *Constant(0.01f, 1000), 1.0f);
    }
    mixer.Play(8, *Constant(0.01f, 1000), 1.0f);
    EXPECT_EQ(mixer.ActiveVoices(7), AudioMixer::kMaxVoicesPerSource);
    EXPECT_EQ(mixer.ActiveVoices(8), 1);
}

TEST(AudioMixerTest, LoudSumsClipAndBadInputPlaysNothing) {
    AudioMixer mixer(48000);
    for (int i = 0; i < 4; ++i) {
        mixer.Play(1, *Constant(0.9f, 10), 1.0f);
    }
    // Four voices of 0.9 add up to 3.6, which has to come out as exactly 1.
    EXPECT_EQ(Mix(mixer, 1)[0], 1.0f);

    struct Case {
        const char* what;
        std::shared_ptr<engine::AudioClip> clip;
        float volume;
    };
    // Each case spoils one property of a clip or its volume, and each gets a fresh mixer, so one
    // bad input cannot hide another.
    Case silent[] = {
        {"no samples", Constant(0.5f, 0), 1.0f},
        {"no channels", Constant(0.5f, 10, 48000, 0), 1.0f},
        {"no rate", Constant(0.5f, 10, 0), 1.0f},
        {"not a number", Constant(0.5f, 10), std::numeric_limits<float>::quiet_NaN()},
        {"negative volume", Constant(0.5f, 10), -3.0f},
    };
    for (Case& c : silent) {
        AudioMixer quiet(48000);
        quiet.Play(1, *c.clip, c.volume);
        for (float v : Mix(quiet, 20)) {
            ASSERT_EQ(v, 0.0f) << c.what;
        }
    }
}

TEST(AudioMixerTest, SixteenBitOutputMatchesTheFloatMix) {
    AudioMixer mixer(48000);
    mixer.Play(1, *Constant(-0.5f, 10000), 1.0f);
    // More frames than the mixer's scratch holds at once.
    std::vector<std::int16_t> out(9000 * 2);
    mixer.MixS16(out.data(), 9000);
    // The value -0.5 is about -16384 in 16 bits; the tolerance covers rounding on the way in and
    // out. The clip is longer than the request, so the right sample of the last frame must still
    // sound.
    EXPECT_NEAR(out[0], -16384, 2);
    EXPECT_NEAR(out[8999 * 2 + 1], -16384, 2);
}

}  // namespace
