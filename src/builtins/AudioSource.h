#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/Component.h"
#include "engine/TypeRegistry.h"

namespace builtins {

/// Plays clips on the audio output (when the engine has one) and keeps what it played.
class AudioSource : public engine::Component {
  public:
    float volume = 1.0f;

    static void Describe(engine::TypeRegistry::Builder<AudioSource>& t);

    /// Plays `clip` once, over whatever this source already plays. None plays nothing.
    void PlayOneShot(const std::shared_ptr<const engine::AudioClip>& clip,
                     float volumeScale = 1.0f);

    /// Paths of the clips played so far, oldest first.
    const std::vector<std::string>& played() const { return played_; }

  private:
    std::vector<std::string> played_;
};

}  // namespace builtins
