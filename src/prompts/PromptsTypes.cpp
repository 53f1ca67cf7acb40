#include "prompts/PromptsTypes.h"

#include "engine/TypeRegistry.h"
#include "prompts/FindAdsPluginFolder.h"
#include "prompts/InappReviewManager.h"
#include "prompts/PluginCallbacksTest.h"
#include "prompts/ResourcesTextureOptimization.h"
#include "prompts/TestingAds.h"

namespace prompts {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<InappReviewManager>("InappReviewManager");
    types.Register<TestingAds>("TestingAds");
    types.Register<PluginCallbacksTest>("PluginCallbacksTest");
    types.Register<FindAdsPluginFolder>("FindAdsPluginFolder");
    types.Register<ResourcesTextureOptimization>("ResourcesTextureOptimization");
}

}  // namespace prompts
