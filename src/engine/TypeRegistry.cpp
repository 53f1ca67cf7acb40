/*
 * Finds component types by name or C++ type and operations by name, and pairs an operation with a
 * live component so that MakeListener can build a delegate from the pair.
 */
#include "engine/TypeRegistry.h"

#include <atomic>

#include "engine/Component.h"

namespace engine {

const ComponentType* TypeRegistry::Find(std::string_view name) const {
    for (const auto& t : types_) {
        if (t->name == name) {
            return t.get();
        }
    }
    return nullptr;
}

const ComponentType* TypeRegistry::Find(std::type_index type) const {
    // A miss here is not final: the same type may carry its name at another address, so the slower
    // index decides.
    if (const auto same = byNameAddress_.find(type.name()); same != byNameAddress_.end()) {
        return same->second;
    }
    const auto found = byType_.find(type);
    return found != byType_.end() ? found->second : nullptr;
}

const MethodInfo* TypeRegistry::FindMethod(const ComponentType& type,
                                           std::string_view methodName) const {
    if (const MethodInfo* m = type.FindOwnMethod(methodName)) {
        return m;
    }
    // Own operations hide inherited ones; bases are searched depth first in declared order, and an
    // unregistered base is passed over.
    for (const std::type_index& base : type.bases) {
        if (const ComponentType* b = Find(base)) {
            if (const MethodInfo* m = FindMethod(*b, methodName)) {
                return m;
            }
        }
    }
    return nullptr;
}

std::uint64_t TypeRegistry::NextSerial() {
    // Atomic, so registries made on different threads still differ; the first serial is 1.
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

TypeRegistry::ListenerMethod TypeRegistry::FindListenerMethod(Component& target,
                                                              std::string_view methodName,
                                                              std::type_index signature) const {
    const ComponentType* type = Find(std::type_index(typeid(target)));
    if (!type) {
        return {};
    }
    const MethodInfo* m = FindMethod(*type, methodName);
    // MakeListener casts the thunk back by this signature, so void(int) must not pass for
    // void(float).
    if (!m || m->signature != signature) {
        return {};
    }
    return {m, static_cast<void*>(&target), target.Life()};
}

}  // namespace engine
