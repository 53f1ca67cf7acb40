#pragma once

#include <cstdint>

#include "platform/AudioOutput.h"

namespace app {

/// The game's sound output behind the ad controller's sound switch: the controller turns the
/// game's sound off while a full-screen ad is up and back on after it (its
/// updateGameSoundMethod), and while it is off no sound of the game plays. Subscribes on
/// construction and unsubscribes on destruction; `output` outlives it. Main thread only.
class GameSoundGate final : public platform::AudioOutput {
  public:
    explicit GameSoundGate(platform::AudioOutput& output);
    ~GameSoundGate() override;
    GameSoundGate(const GameSoundGate&) = delete;
    GameSoundGate& operator=(const GameSoundGate&) = delete;

    void PlayOneShot(std::uint32_t sourceId, const engine::AudioClip& clip, float volume) override;
    bool soundOn() const { return soundOn_; }

  private:
    void SetSound(bool on) { soundOn_ = on; }

    platform::AudioOutput& output_;
    bool soundOn_ = true;
};

}  // namespace app
