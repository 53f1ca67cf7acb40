#pragma once

namespace engine {
class TypeRegistry;
}

namespace builtins {

/// Registers the built-in components: physics, cameras, renderers, animation, audio and UI.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace builtins
