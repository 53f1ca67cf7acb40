#pragma once

namespace engine {
class TypeRegistry;
}

namespace gameplay {

/// Registers the gameplay components that scene and level files may name.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace gameplay
