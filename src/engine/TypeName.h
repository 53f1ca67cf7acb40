#pragma once

#include <string>
#include <typeinfo>

namespace engine {

/// The C++ name of `type` as the source spells it, with its namespaces ("platform::DeviceInfo"),
/// for messages; the compiler's own name when it cannot be read back.
std::string ReadableTypeName(const std::type_info& type);

/// ReadableTypeName without its namespaces ("DeviceInfo").
std::string ShortTypeName(const std::type_info& type);

}  // namespace engine
