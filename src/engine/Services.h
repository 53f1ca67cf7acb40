#pragma once

#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/TypeName.h"

namespace engine {

/// The platform services the app (or a test) hands to the engine, found by interface type. The
/// engine owns none of them; whoever registers a service keeps it alive while the engine runs.
class Services {
  public:
    template <class T>
    void Set(T* service) {
        for (auto& [type, ptr] : entries_) {
            if (type == std::type_index(typeid(T))) {
                ptr = service;
                return;
            }
        }
        entries_.emplace_back(std::type_index(typeid(T)), service);
    }

    /// The service registered for T, or nullptr.
    template <class T>
    T* Get() const {
        for (const auto& [type, ptr] : entries_) {
            if (type == std::type_index(typeid(T))) {
                return static_cast<T*>(ptr);
            }
        }
        return nullptr;
    }

    /// The service registered for T; a missing one is a set-up error of the app or the test.
    template <class T>
    T& Require() const {
        if (T* s = Get<T>()) {
            return *s;
        }
        throw std::logic_error(std::string("No platform service registered for ") +
                               ReadableTypeName(typeid(T)) +
                               ": register one with Engine::services().Set");
    }

  private:
    std::vector<std::pair<std::type_index, void*>> entries_;
};

}  // namespace engine
