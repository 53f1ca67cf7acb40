#pragma once

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace prompts {

/// Registers the component types of the prompts subsystem.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace prompts
