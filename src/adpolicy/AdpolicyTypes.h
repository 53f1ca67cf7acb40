#pragma once

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace adpolicy {

/// Registers the component types of the ad policy subsystem.
void RegisterTypes(engine::TypeRegistry& types);

}  // namespace adpolicy
