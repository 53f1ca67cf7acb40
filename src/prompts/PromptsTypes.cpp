#include "prompts/PromptsTypes.h"

#include "engine/TypeRegistry.h"
#include "prompts/GarbageMemoryManager.h"
#include "prompts/InappReviewManager.h"
#include "prompts/InternetAvailabilityTestScript.h"

namespace prompts {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<InappReviewManager>("InappReviewManager");
    types.Register<InternetAvailabilityTestScript>("InternetAvailabilityTestScript");
    types.Register<GarbageMemoryManager>("GarbageMemoryManager");
}

}  // namespace prompts
