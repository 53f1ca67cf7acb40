#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace gameplay {

/// Base of a scene component of which one instance lives for the whole run: it survives scene
/// loads, a later copy removes its own object, and a reader that finds no instance gets one made
/// on the spot. `T` is the derived class itself, so each derived class has its own instance.
/// Main thread only.
template <class T>
class GenericSingletonClass : public engine::Component {
  public:
    /// The registered instance. When there is none (never registered, or destroyed), the first
    /// active T of the loaded scenes is taken; when there is none either, a new object named
    /// after T (without namespace) is made with a T of construction defaults. Needs a current
    /// engine.
    static T& Instance() {
        if (!instance) {
            engine::Engine& e = engine::Engine::Current();
            instance = e.FindObjectOfType<T>();
            if (!instance) {
                engine::GameObject& object = e.CreateObject(SimpleName(e));
                // Its creation step registers it, since no instance is live.
                T& created = object.AddComponent<T>();
                instance = created.template GetRef<T>();
            }
        }
        return *instance;
    }

    /// The creation step, run by the engine when the component is created. A derived class that
    /// overrides it calls this one first.
    void Awake() override {
        // Every copy survives scene loads, also one that is about to remove itself.
        engine().DontDestroyOnLoad(gameObject());
        if (instance && instance.Get() != static_cast<T*>(this)) {
            engine().Destroy(gameObject());
            return;
        }
        instance = GetRef<T>();
    }

  private:
    /// The registered type name when T is registered, else T's C++ name without namespace.
    static std::string SimpleName(engine::Engine& e) {
        if (const engine::ComponentType* type = e.types().Find(std::type_index(typeid(T)))) {
            return type->name;
        }
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string name = (status == 0 && demangled) ? demangled : typeid(T).name();
        std::free(demangled);
        if (const auto angle = name.find('<'); angle != std::string::npos) {
            name.erase(angle);
        }
        if (const auto colons = name.rfind("::"); colons != std::string::npos) {
            name.erase(0, colons + 2);
        }
        return name;
    }

    static inline engine::Ref<T> instance;
};

}  // namespace gameplay
