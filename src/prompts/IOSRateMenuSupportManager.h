#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

namespace builtins {
class Text;
}

namespace prompts {

/// The small iOS rate menu: while it lives the game stays paused; it shows a loading text and,
/// after `timer` seconds counted down at 1.2 times real time, the OK text instead; OK closes
/// it. It runs when its asset is placed in a scene. Main thread only.
class IOSRateMenuSupportManager : public engine::Component {
  public:
    engine::Ref<builtins::Text> txt_Loading;
    engine::Ref<builtins::Text> txt_Ok;
    /// Remaining delay, seconds, counted down at kCountdownRate times real time.
    float timer = 1.0f;

    static constexpr float kCountdownRate = 1.2f;

    static void Describe(engine::TypeRegistry::Builder<IOSRateMenuSupportManager>& t);

    /// Resumes the game (time scale 1) and destroys the menu.
    void okButtonCLicked();

  protected:
    void Awake() override;
    void Update() override;
};

}  // namespace prompts
