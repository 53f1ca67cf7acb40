#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/TypeName.h"

namespace gameplay {

/// Base of the scene components of which one instance lives for the whole run: the object of
/// every copy survives scene loads, a second copy destroys its own object when it is created,
/// and a reader of Instance that finds none gets one created on the spot. T is the derived
/// class itself, so each derived class has its own instance.
///
/// Main thread only; Instance uses engine::Engine::Current().
template <class T>
class GenericSingletonClass : public engine::Component {
  public:
    /// The registered instance. When there is none (or it was destroyed), the first active T of
    /// the loaded scenes is taken; when there is none either, a new object named after T (its
    /// registered type name, else its class name without namespace) is created with a T on it,
    /// which starts with its construction defaults.
    static engine::Ref<T> Instance() {
        if (!instance) {
            instance = engine::Engine::Current().FindObjectOfType<T>();
        }
        if (!instance) {
            engine::GameObject& object = engine::Engine::Current().CreateObject(SimpleTypeName());
            // Adding wakes the component at once; its creation step registers it.
            T& created = object.AddComponent<T>();
            instance = created.template GetRef<T>();
        }
        return instance;
    }

    /// The creation step. A derived class that overrides it calls this one first.
    void Awake() override {
        engine().DontDestroyOnLoad(gameObject());
        // NOTE: a copy that Instance found before its own creation step is already registered
        // and must not remove itself.
        if (instance && instance.Get() != static_cast<T*>(this)) {
            engine().Destroy(gameObject());
            return;
        }
        instance = GetRef<T>();
    }

    /// Forgets the registered instance. The statics live for the process; tests call this so
    /// that one test's instance does not reach the next.
    static void ResetInstance() { instance.Reset(); }

  private:
    static std::string SimpleTypeName() {
        if (const engine::ComponentType* type =
                engine::Engine::Current().types().Find(std::type_index(typeid(T)))) {
            return type->name;
        }
        return engine::ShortTypeName(typeid(T));
    }

    static inline engine::Ref<T> instance;
};

}  // namespace gameplay
