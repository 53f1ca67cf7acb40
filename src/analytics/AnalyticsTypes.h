#pragma once

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace analytics {

/// Registers the component types of the analytics subsystem.
void RegisterTypes(engine::TypeRegistry& types);

/// Returns every static of the subsystem to its state at process start; for tests.
void ResetStatics();

}  // namespace analytics
