/*
 * Checks that the player may still be asked, picks the dialog asset by screen orientation,
 * instantiates it and then removes the NATIVE ad view.
 */
#include "prompts/RateDialogOpener.h"

#include <memory>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/DeviceInfo.h"
#include "platform/ResourceLoader.h"

namespace prompts {

engine::Ref<engine::GameObject> RateDialogOpener::Open(engine::Engine& engine) {
    if (!adpolicy::AdConstants::shouldDisplayRateMenu()) {
        return {};
    }
    engine::Log::Info("Rate event called");
    const bool portrait = engine.services().Require<platform::DeviceInfo>().Orientation() ==
                          platform::ScreenOrientation::Portrait;
    const std::shared_ptr<const engine::Template> dialog =
        engine.services().Require<platform::ResourceLoader>().LoadTemplate(
            portrait ? kPortraitAsset : kLandscapeAsset);
    engine::Ref<engine::GameObject> opened;
    // A failed load leaves `opened` empty, which is what the caller receives; the ad view below is
    // removed in either case, provided a controller exists.
    if (dialog) {
        opened = engine.Instantiate(*dialog);
    }
    if (ads::AdController::instance) {
        ads::AdController::instance->DestroyBannerAd(ads::AdController::BannerAdTypes::NATIVE);
    }
    return opened;
}

}  // namespace prompts
