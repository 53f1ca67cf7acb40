#pragma once

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace ads {

/// Registers the component types of the ad mediation subsystem.
void RegisterTypes(engine::TypeRegistry& types);

/// Returns every static of the subsystem (instances, callback lists, build settings) to its
/// state at process start. The statics live for the process; tests call this between cases.
void ResetStatics();

}  // namespace ads
