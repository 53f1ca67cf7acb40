#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

namespace builtins {
class Text;
}

namespace gameplay {

/// Writes `prefix` and the number of the level being played (LevelManager::PlayedLevelNum)
/// into `text` each time it is enabled. On the level-complete panel, which comes up before the
/// level counter advances, it names the level just finished.
class LevelNumberText : public engine::Component {
  public:
    engine::Ref<builtins::Text> text;
    std::string prefix = "LEVEL ";

    static void Describe(engine::TypeRegistry::Builder<LevelNumberText>& t);

  protected:
    void OnEnable() override;
};

}  // namespace gameplay
