#include "app/ComponentTypes.h"

#include "adpolicy/AdpolicyTypes.h"
#include "ads/AdsTypes.h"
#include "analytics/AnalyticsTypes.h"
#include "builtins/BuiltinTypes.h"
#include "engine/TypeRegistry.h"
#include "gameplay/GameplayTypes.h"
#include "prompts/PromptsTypes.h"

namespace app {

void RegisterComponentTypes(engine::TypeRegistry& types) {
    // Built-ins first: the system's types may name them as bases.
    builtins::RegisterTypes(types);
    gameplay::RegisterTypes(types);
    ads::RegisterTypes(types);
    adpolicy::RegisterTypes(types);
    analytics::RegisterTypes(types);
    prompts::RegisterTypes(types);
}

}  // namespace app
