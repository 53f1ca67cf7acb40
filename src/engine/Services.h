#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/TypeName.h"

namespace engine {

/// The platform services the app (or a test) hands to the engine, found by interface type. The
/// engine owns none of them; whoever registers a service keeps it alive while the engine runs.
class Services {
  public:
    template <class T>
    void Set(T* service) {
        const std::size_t i = IndexOf(HashOf<T>(), typeid(T));
        if (i < entries_.size()) {
            entries_[i].service = service;
            return;
        }
        entries_.push_back(Entry{HashOf<T>(), std::type_index(typeid(T)), service});
    }

    /// The service registered for T, or nullptr.
    template <class T>
    T* Get() const {
        const std::size_t i = IndexOf(HashOf<T>(), typeid(T));
        return i < entries_.size() ? static_cast<T*>(entries_[i].service) : nullptr;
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
    struct Entry {
        std::size_t hash;
        std::type_index type;
        void* service;
    };

    /// The hash of T's type, worked out once per type: hashing walks the type's name, and the
    /// frame asks for services many times.
    template <class T>
    static std::size_t HashOf() {
        static const std::size_t hash = typeid(T).hash_code();
        return hash;
    }

    /// The index of the type's entry; the count of entries when it has none.
    std::size_t IndexOf(std::size_t hash, const std::type_info& type) const {
        // NOTE: type_index equality compares the types' names whenever the two differ; the
        // hash goes first, so that names are compared only on a match (or a collision).
        std::size_t i = 0;
        while (i < entries_.size() &&
               !(entries_[i].hash == hash && entries_[i].type == std::type_index(type))) {
            ++i;
        }
        return i;
    }

    std::vector<Entry> entries_;
};

}  // namespace engine
