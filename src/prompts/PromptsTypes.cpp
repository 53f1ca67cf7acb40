#include "prompts/PromptsTypes.h"

#include "engine/TypeRegistry.h"
#include "prompts/InappReviewManager.h"

namespace prompts {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<InappReviewManager>("InappReviewManager");
}

}  // namespace prompts
