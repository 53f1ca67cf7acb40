#include "engine/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

std::string ShortTypeName(const std::type_info& type) {
    std::string name = ReadableTypeName(type);
    // Template arguments may hold namespaces of their own: cut at the last "::" before them.
    const std::size_t end = name.find('<');
    const std::size_t colon = name.rfind("::", end == std::string::npos ? end : end - 1);
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace engine
