#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Delegate.h"
#include "engine/serialization/JsonFwd.h"

namespace engine {

class Component;

/// One operation of a component type that scene files and delayed calls may name.
struct MethodInfo {
    std::string name;
    /// typeid of the operation's signature, e.g. void(int).
    std::type_index signature = typeid(void);
    /// An erased `void (*)(void* component, Args...)`; the component pointer is a Component*.
    void (*thunk)() = nullptr;
};

/// One field of a component type that scene files may set.
struct ComponentField {
    std::string name;
    /// Reads the member's value into the component; raises serial::JsonError on bad data.
    std::function<void(Component&, const serial::Json&, serial::ReadContext&)> read;
};

/// What the engine knows of a component type: its name, how to make one, the operations that
/// may be named from data, and the fields a scene file may set (added by the serialization layer).
struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<MethodInfo> methods;
    /// Own fields, then those of the bases, in declaration order.
    std::vector<ComponentField> fields;
    /// Registered base types whose operations and fields this type inherits.
    std::vector<std::type_index> bases;

    const ComponentField* FindField(std::string_view fieldName) const {
        for (const ComponentField& f : fields) {
            if (f.name == fieldName) {
                return &f;
            }
        }
        return nullptr;
    }

    const MethodInfo* FindOwnMethod(std::string_view methodName) const {
        for (const MethodInfo& m : methods) {
            if (m.name == methodName) {
                return &m;
            }
        }
        return nullptr;
    }
};

/// The component types of the app, each declared next to its class through a static
/// `Describe(TypeBuilder<T>&)`. Held by the engine; filled by the app and by tests.
class TypeRegistry {
  public:
    template <class T>
    class Builder;

    TypeRegistry() : serial_(NextSerial()) {}

    /// Tells this registry from every other made in the process, one made later at the same
    /// address included (a game after another in one process): what a parsed file's plan is
    /// checked against before it uses the types it found.
    std::uint64_t serial() const { return serial_; }

    /// Registers T under `name`; T::Describe(Builder<T>&) is called when T declares one.
    template <class T>
    ComponentType& Register(std::string name);

    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;
    /// An operation of the type or of one of its registered bases.
    const MethodInfo* FindMethod(const ComponentType& type, std::string_view methodName) const;

    /// A delegate that calls `methodName` on `target`, when the target's type declares that
    /// operation with exactly this signature; it turns inert when the target is destroyed.
    template <class... Args>
    std::optional<Delegate<void(Args...)>> MakeListener(Component& target,
                                                        std::string_view methodName) const {
        const ListenerMethod found =
            FindListenerMethod(target, methodName, std::type_index(typeid(void(Args...))));
        if (!found.method) {
            return std::nullopt;
        }
        auto thunk = reinterpret_cast<void (*)(void*, Args...)>(found.method->thunk);
        return Delegate<void(Args...)>::Erased(found.self, thunk, found.life);
    }

    const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }

  private:
    /// What a listener delegate needs of its target: the operation (null when the target's
    /// type has none of that name and signature), the erased target and its liveness.
    struct ListenerMethod {
        const MethodInfo* method = nullptr;
        void* self = nullptr;
        std::shared_ptr<const Liveness> life;
    };
    ListenerMethod FindListenerMethod(Component& target, std::string_view methodName,
                                      std::type_index signature) const;
    static std::uint64_t NextSerial();

    std::uint64_t serial_;

    std::vector<std::unique_ptr<ComponentType>> types_;
    // The same types by C++ type: components look theirs up at each delayed call and each
    // message that names them, and comparing type_index values one by one compares names. The
    // first index goes by the address of the type's name, which hashes and compares as a
    // number; the second, by the name's text, finds a type whose type information another
    // copy of the code carries (a shared library's).
    std::unordered_map<const char*, const ComponentType*> byNameAddress_;
    std::unordered_map<std::type_index, const ComponentType*> byType_;
};

/// Declares a component type's operations, bases and (through the serialization layer) fields.
template <class T>
class TypeRegistry::Builder {
  public:
    Builder(TypeRegistry& registry, ComponentType& type) : registry_(registry), type_(type) {}

    /// A field that scene files may set. Its type needs a codec; the definition is in
    /// "engine/Describe.h", which the file defining Describe includes, with the codecs of
    /// references, assets and listeners.
    template <class C, class F>
    requires std::is_base_of_v<C, T> Builder& Field(std::string name, F C::*member);

    /// An operation that scene files may wire as a listener and delayed calls may name.
    template <auto M>
    Builder& Method(std::string name) {
        AddMethod<M>(std::move(name), M);
        return *this;
    }
    /// A registered base class whose operations and fields this type inherits.
    /// Base must be registered first; its fields are added at this point of the order.
    template <class Base>
    Builder& BaseType() {
        static_assert(std::is_base_of_v<Base, T>);
        type_.bases.emplace_back(typeid(Base));
        if (const ComponentType* base = registry_.Find(std::type_index(typeid(Base)))) {
            for (const ComponentField& f : base->fields) {
                type_.fields.push_back(f);
            }
        }
        return *this;
    }
    ComponentType& type() { return type_; }

  private:
    template <auto M, class C, class... Args>
    void AddMethod(std::string name, void (C::*)(Args...)) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
        auto thunk = +[](void* target, Args... args) {
            (static_cast<T*>(static_cast<Component*>(target))->*M)(std::forward<Args>(args)...);
        };
        type_.methods.push_back(MethodInfo{std::move(name), typeid(void(Args...)),
                                           reinterpret_cast<void (*)()>(thunk)});
    }

    TypeRegistry& registry_;
    ComponentType& type_;
};

namespace detail {
template <class T>
concept HasDescribe = requires(TypeRegistry::Builder<T>& b) {
    T::Describe(b);
};
}  // namespace detail

template <class T>
ComponentType& TypeRegistry::Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    if (const ComponentType* existing = Find(std::type_index(typeid(T)))) {
        return const_cast<ComponentType&>(*existing);
    }
    auto type = std::make_unique<ComponentType>();
    type->name = std::move(name);
    type->type = typeid(T);
    if constexpr (std::is_default_constructible_v<T>) {
        type->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    ComponentType& ref = *type;
    byNameAddress_.emplace(ref.type.name(), &ref);
    byType_.emplace(ref.type, &ref);
    types_.push_back(std::move(type));
    if constexpr (detail::HasDescribe<T>) {
        Builder<T> builder(*this, ref);
        T::Describe(builder);
    }
    return ref;
}

}  // namespace engine
