/*
 * Binds each component class of this subsystem to a name in the engine's type registry, in one
 * function that the owner of the registry calls.
 */
#include "prompts/PromptsTypes.h"

#include "engine/TypeRegistry.h"
#include "prompts/FindAdsPluginFolder.h"
#include "prompts/GarbageMemoryManager.h"
#include "prompts/IOSRateMenuSupportManager.h"
#include "prompts/InappReviewManager.h"
#include "prompts/InternetAvailabilityTestScript.h"
#include "prompts/NativeAndroidRateDialogListener.h"
#include "prompts/PluginCallbacksTest.h"
#include "prompts/RateStarButton.h"
#include "prompts/ResourcesTextureOptimization.h"
#include "prompts/TestingAds.h"

namespace prompts {

// Each string here equals its class name, and the class is given separately as the template
// argument, so renaming a class does not change its registered name. A new component type needs
// both its include above and a line here.
void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<InappReviewManager>("InappReviewManager");
    types.Register<NativeAndroidRateDialogListener>("NativeAndroidRateDialogListener");
    types.Register<RateStarButton>("RateStarButton");
    types.Register<IOSRateMenuSupportManager>("IOSRateMenuSupportManager");
    types.Register<InternetAvailabilityTestScript>("InternetAvailabilityTestScript");
    types.Register<GarbageMemoryManager>("GarbageMemoryManager");
    types.Register<TestingAds>("TestingAds");
    types.Register<PluginCallbacksTest>("PluginCallbacksTest");
    types.Register<FindAdsPluginFolder>("FindAdsPluginFolder");
    types.Register<ResourcesTextureOptimization>("ResourcesTextureOptimization");
}

}  // namespace prompts
