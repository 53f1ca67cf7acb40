/*
 * Connects a component to the engine that runs it: enable changes become lifecycle calls, and
 * sequences and delayed calls go to the scheduler along with the component's liveness. The engine
 * is reached through the owning object, so the owner must be set before these calls. A destroyed
 * component ignores requests to change its enabled flag or to start new work.
 */
#include "engine/Component.h"

#include <typeinfo>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeName.h"

namespace engine {

Transform& Component::transform() const {
    return owner_->transform();
}
Engine& Component::engine() const {
    return owner_->engine();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && life_->alive && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_ || IsDestroyed()) {
        return;
    }
    enabled_ = enabled;
    // Before Awake, or under an inactive object, only the flag changes; Engine::Wake and
    // Engine::WakeTree read it later and call OnEnable then.
    if (!state_.awoken || !owner_->activeInHierarchy()) {
        return;
    }
    if (enabled) {
        engine().EnableComponent(*this);
    } else {
        engine().DisableComponent(*this);
    }
}

SequenceId Component::StartSequence(Task task) {
    if (IsDestroyed()) {
        return 0;
    }
    return engine().scheduler().Start(this, life_, std::move(task), TypeName());
}

std::string Component::TypeName() const {
    if (const ComponentType* t = owner_->engine().types().Find(std::type_index(typeid(*this)))) {
        return t->name;
    }
    return ReadableTypeName(typeid(*this));
}

void Component::Invoke(std::string_view method, double delaySeconds) {
    if (IsDestroyed()) {
        return;
    }
    TypeRegistry& types = engine().types();
    const ComponentType* type = types.Find(std::type_index(typeid(*this)));
    const MethodInfo* m = type ? types.FindMethod(*type, method) : nullptr;
    if (!m || m->signature != std::type_index(typeid(void()))) {
        Log::Error("Invoke: " + TypeName() + " has no operation '" + std::string(method) +
                   "' without arguments; declare it in the type's Describe");
        return;
    }
    // The signature check above makes this cast valid: the thunk is stored type-erased and may be
    // called only as the type it was made from.
    auto thunk = reinterpret_cast<void (*)(void*)>(m->thunk);
    Component* self = this;
    // The lambda holds a raw pointer, so the call must not outlive the component;
    // Engine::MarkDestroyed cancels what is pending.
    engine().scheduler().Invoke(this, life_, method, delaySeconds,
                                [thunk, self] { thunk(static_cast<void*>(self)); });
}

void Component::CancelInvoke(std::string_view method) {
    engine().scheduler().CancelInvoke(this, method);
}
void Component::CancelInvoke() {
    engine().scheduler().CancelAllInvokes(this);
}
bool Component::IsInvoking(std::string_view method) const {
    return engine().scheduler().IsInvoking(this, method);
}

std::optional<double> Component::InvokeDue(std::string_view method) const {
    return engine().scheduler().InvokeDue(this, method);
}

}  // namespace engine
