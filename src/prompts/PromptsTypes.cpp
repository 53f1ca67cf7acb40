#include "prompts/PromptsTypes.h"

#include "engine/TypeRegistry.h"
#include "prompts/GarbageMemoryManager.h"
#include "prompts/IOSRateMenuSupportManager.h"
#include "prompts/InappReviewManager.h"
#include "prompts/InternetAvailabilityTestScript.h"
#include "prompts/NativeAndroidRateDialogListener.h"
#include "prompts/RateStarButton.h"

namespace prompts {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<InappReviewManager>("InappReviewManager");
    types.Register<NativeAndroidRateDialogListener>("NativeAndroidRateDialogListener");
    types.Register<RateStarButton>("RateStarButton");
    types.Register<IOSRateMenuSupportManager>("IOSRateMenuSupportManager");
    types.Register<InternetAvailabilityTestScript>("InternetAvailabilityTestScript");
    types.Register<GarbageMemoryManager>("GarbageMemoryManager");
}

}  // namespace prompts
