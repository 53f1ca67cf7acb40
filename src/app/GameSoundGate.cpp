/*
 * Forwards one-shot sounds to the wrapped output while the switch that the ad controller turns is
 * on; at other times they are dropped, not queued.
 */
#include "app/GameSoundGate.h"

#include "ads/AdController.h"

namespace app {

GameSoundGate::GameSoundGate(platform::AudioOutput& output) : output_(output) {
    ads::AdController::SubscribeUpdateGameSoundMethod(
        ads::AdController::SoundDelegate::Bind<&GameSoundGate::SetSound>(this));
}

GameSoundGate::~GameSoundGate() {
    // Names the same method and object as the constructor's subscription; the two must stay alike.
    ads::AdController::UnsubscribeUpdateGameSoundMethod(
        ads::AdController::SoundDelegate::Bind<&GameSoundGate::SetSound>(this));
}

void GameSoundGate::PlayOneShot(std::uint32_t sourceId, const engine::AudioClip& clip,
                                float volume) {
    if (soundOn_) {
        output_.PlayOneShot(sourceId, clip, volume);
    }
}

}  // namespace app
