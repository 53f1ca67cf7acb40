/*
 * Counts and records each clip it is given, then passes it to the audio output if that service
 * exists.
 */
#include "builtins/AudioSource.h"

#include "engine/Describe.h"
#include "engine/Engine.h"
#include "platform/AudioOutput.h"

namespace builtins {

void AudioSource::Describe(engine::TypeRegistry::Builder<AudioSource>& t) {
    t.Field("volume", &AudioSource::volume);
}

void AudioSource::PlayOneShot(const std::shared_ptr<const engine::AudioClip>& clip,
                              float volumeScale) {
    if (!clip) {
        return;
    }
    ++playCount_;
    // Dropping the oldest before adding holds the record at 64: the 65th play pushes out the
    // first, while playCount_ goes on to 65.
    if (played_.size() == kRecordedPlays) {
        played_.pop_front();
    }
    played_.push_back(clip->path());
    if (auto* out = engine().services().Get<platform::AudioOutput>()) {
        out->PlayOneShot(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)), *clip,
                         volume * volumeScale);
    }
}

}  // namespace builtins
