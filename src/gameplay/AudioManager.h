#pragma once

#include <memory>
#include <vector>

#include "engine/Asset.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

namespace builtins {
class AudioSource;
}

namespace gameplay {

/// The gameplay scene's sound player: a random web, scream or grunt clip, played once on one
/// audio source over whatever it already plays. One per gameplay scene.
class AudioManager : public engine::Component {
  public:
    /// The latest created AudioManager; none once it is destroyed.
    static inline engine::Ref<AudioManager> instance;

    engine::Ref<builtins::AudioSource> audioSource;
    std::vector<std::shared_ptr<const engine::AudioClip>> webClips;
    std::vector<std::shared_ptr<const engine::AudioClip>> screamClips;
    std::vector<std::shared_ptr<const engine::AudioClip>> gruntClips;

    static void Describe(engine::TypeRegistry::Builder<AudioManager>& t);

    /// Each plays one clip of its list, drawn uniformly; an empty list plays nothing.
    void PlayRandomWebClip();
    void PlayRandomScream();
    void PlayRandomGrunt();

  protected:
    void Awake() override;

  private:
    void PlayRandom(const std::vector<std::shared_ptr<const engine::AudioClip>>& clips);
};

}  // namespace gameplay
