#include "app/ComponentTypes.h"

#include "engine/TypeRegistry.h"
#include "gameplay/GameplayTypes.h"
#include "platform/PlatformTypes.h"

namespace app {

void RegisterComponentTypes(engine::TypeRegistry& types) {
    platform::RegisterTypes(types);
    gameplay::RegisterTypes(types);
}

}  // namespace app
