#pragma once

#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace engine {
class Engine;
}

namespace prompts {

/// Opens the star rating dialog (NativeAndroidRateDialogListener) in the layout of the screen's
/// orientation, as long as the player has not rated the app. Main thread only.
class RateDialogOpener {
  public:
    RateDialogOpener() = delete;

    /// The dialog asset for upright portrait screens.
    static constexpr const char* kPortraitAsset = "PotraitNativeAndroidRateDialogMenu";
    /// The dialog asset for every other orientation.
    static constexpr const char* kLandscapeAsset = "NativeAndroidRateDialogMenu";

    /// Nothing once "RATE_KEY" says the player has rated (AdConstants::shouldDisplayRateMenu).
    /// Otherwise logs "Rate event called", loads the orientation's asset synchronously, puts a
    /// copy of it in the current scene and takes the MREC view off the screen when the ad
    /// controller exists. Returns the dialog's object; none when the prompt is silenced or
    /// the asset cannot be loaded (the loader has logged why).
    static engine::Ref<engine::GameObject> Open(engine::Engine& engine);
};

}  // namespace prompts
