/*
 * Plays one random clip from a chosen list on a single audio source. The public calls differ only
 * in the list they hand to PlayRandom, and Describe exposes them by name beside the fields that
 * fill those lists. Awake publishes the component as the static instance, through which
 * GrabableCharacter reaches it.
 */
#include "gameplay/AudioManager.h"

#include <climits>

#include "builtins/AudioSource.h"
#include "engine/Describe.h"
#include "engine/Engine.h"

namespace gameplay {

void AudioManager::Describe(engine::TypeRegistry::Builder<AudioManager>& t) {
    t.Field("audioSource", &AudioManager::audioSource)
        .Field("webClips", &AudioManager::webClips)
        .Field("screamClips", &AudioManager::screamClips)
        .Field("gruntClips", &AudioManager::gruntClips)
        .Method<&AudioManager::PlayRandomWebClip>("PlayRandomWebClip")
        .Method<&AudioManager::PlayRandomScream>("PlayRandomScream")
        .Method<&AudioManager::PlayRandomGrunt>("PlayRandomGrunt");
}

void AudioManager::Awake() {
    instance = GetRef<AudioManager>();
}

void AudioManager::PlayRandomWebClip() {
    PlayRandom(webClips);
}
void AudioManager::PlayRandomScream() {
    PlayRandom(screamClips);
}
void AudioManager::PlayRandomGrunt() {
    PlayRandom(gruntClips);
}

void AudioManager::PlayRandom(const std::vector<std::shared_ptr<const engine::AudioClip>>& clips) {
    if (clips.empty() || !audioSource) {
        return;
    }
    const int count =
        clips.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(clips.size());
    // The upper bound has to be exclusive for the index to stay inside the list: three clips give
    // 0, 1 or 2.
    const int index = engine().random().Range(0, count);
    audioSource->PlayOneShot(clips[static_cast<std::size_t>(index)]);
}

}  // namespace gameplay
