#pragma once

namespace engine {
class TypeRegistry;
}

namespace app {

/// Registers every component type that scene and template files may name.
void RegisterComponentTypes(engine::TypeRegistry& types);

}  // namespace app
