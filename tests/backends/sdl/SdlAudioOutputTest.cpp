#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/SdlAudioOutput.h"
#include "engine/Asset.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using platform::sdl::SdlAudioOutput;

/// Sets an environment variable for the scope, then puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SdlAudioOutputTest, OneShotsReachTheDeviceMixedOverEachOther) {
    test::TempFolder folder;
    const std::string file = (folder / "out.raw").string();
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", file);
    testing_support::LogCapture log;
    std::unique_ptr<SdlAudioOutput> audio = SdlAudioOutput::Open();
    ASSERT_NE(audio, nullptr);
    if (audio->driver() != "disk") {
        GTEST_SKIP() << "this SDL has no disk audio driver to record what is played";
    }
    // Half a second at a quarter of full scale, twice on one source.
    constexpr int kFrames = 24000;
    engine::AudioClip clip("Audio/Web0");
    clip.sampleRate = 48000;
    clip.samples.assign(kFrames, static_cast<std::int16_t>(8192));
    audio->PlayOneShot(1, clip, 1.0f);
    audio->PlayOneShot(1, clip, 1.0f);
    // The device plays in real time; wait (generously) until both voices have been mixed.
    for (int i = 0; i < 500 && audio->mixer().ActiveVoices() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(audio->mixer().ActiveVoices(), 0);
    audio.reset();

    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) {
        samples.push_back(s);
    }
    int both = 0;
    int one = 0;
    int louder = 0;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        ASSERT_EQ(samples[i], samples[i + 1]) << "a mono clip plays alike on both channels";
        both += std::abs(samples[i] - 16383) <= 2 ? 1 : 0;
        one += std::abs(samples[i] - 8191) <= 2 ? 1 : 0;
        louder += samples[i] > 16400 ? 1 : 0;
    }
    // Wherever the second shot began, every frame of both shots came out: the overlap at the
    // sum of the two, the rest at one.
    EXPECT_GT(both, 0);
    EXPECT_NEAR(2 * both + one, 2 * kFrames, 4);
    EXPECT_EQ(louder, 0);
    EXPECT_FALSE(log.Contains("dummy"));
}

TEST(SdlAudioOutputTest, WithNoUsableDeviceItFallsBackToTheDummyDriverAndSaysSoOnce) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    testing_support::LogCapture log;
    std::unique_ptr<SdlAudioOutput> audio = SdlAudioOutput::Open();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->driver(), "dummy");
    int lines = 0;
    for (const std::string& text : log.Texts()) {
        lines += text.find("dummy audio driver") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);
    engine::AudioClip clip("Audio/Scream0");
    clip.samples.assign(100, 1000);
    EXPECT_NO_THROW(audio->PlayOneShot(2, clip, 1.0f));
}

}  // namespace
