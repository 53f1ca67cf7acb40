#include "app/ComponentTypes.h"

#include "ads/AdsTypes.h"
#include "analytics/AnalyticsTypes.h"
#include "engine/TypeRegistry.h"
#include "prompts/PromptsTypes.h"

namespace app {

void RegisterComponentTypes(engine::TypeRegistry& types) {
    ads::RegisterTypes(types);
    analytics::RegisterTypes(types);
    prompts::RegisterTypes(types);
}

}  // namespace app
