#include "app/ComponentTypes.h"

#include "engine/TypeRegistry.h"

namespace app {

void RegisterComponentTypes(engine::TypeRegistry& types) {
    (void)types;
}

}  // namespace app
