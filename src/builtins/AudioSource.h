#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine/Asset.h"
#include "engine/Component.h"
#include "engine/TypeRegistry.h"

namespace builtins {

/// Plays clips on the audio output (when the engine has one) and keeps a record of the most
/// recent plays, bounded so that a source that lives for the whole session does not grow.
class AudioSource : public engine::Component {
  public:
    /// How many of the latest plays the record keeps.
    static constexpr std::size_t kRecordedPlays = 64;

    float volume = 1.0f;

    static void Describe(engine::TypeRegistry::Builder<AudioSource>& t);

    /// Plays `clip` once, over whatever this source already plays. None plays nothing.
    void PlayOneShot(const std::shared_ptr<const engine::AudioClip>& clip,
                     float volumeScale = 1.0f);

    /// Paths of the latest clips played (at most kRecordedPlays), oldest first.
    const std::deque<std::string>& played() const { return played_; }
    /// Plays since the source was created, including those the record no longer holds.
    std::uint64_t playCount() const { return playCount_; }

  private:
    std::deque<std::string> played_;
    std::uint64_t playCount_ = 0;
};

}  // namespace builtins
