/*
 * Keeps each object's cached active flag in step with its ancestors and reports to the engine when
 * it flips. SetActive refreshes the whole subtree before it calls the engine, so the engine
 * already finds the new flags there. Attach takes ownership of a component before any waking.
 */
#include "engine/GameObject.h"

#include "engine/Component.h"
#include "engine/Engine.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string name, int sceneHandle)
    : engine_(engine), name_(std::move(name)), transform_(*this), sceneHandle_(sceneHandle) {}

GameObject::~GameObject() {
    life_->alive = false;
    for (auto& c : components_) {
        c->life_->alive = false;
    }
}

// Runs parent before children, because each child reads the flag its parent has just been given.
void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_.parent();
    activeInHierarchy_ = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    for (Transform* child : transform_.children()) {
        child->gameObject().RefreshActiveInHierarchy();
    }
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_ || IsDestroyed()) {
        return;
    }
    // Under an inactive parent the effective flag is false before and after, so the engine hears
    // nothing.
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    const bool isActive = activeInHierarchy();
    if (!wasActive && isActive) {
        engine_.OnActivated(*this);
    } else if (wasActive && !isActive) {
        engine_.OnDeactivated(*this);
    }
}

Component& GameObject::AddComponentUnwoken(std::unique_ptr<Component> component) {
    Component& c = *component;
    Attach(std::move(component), /*wake=*/false);
    return c;
}

void GameObject::Attach(std::unique_ptr<Component> component, bool wake) {
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    if (wake && activeInHierarchy() && !IsDestroyed()) {
        engine_.Wake(c);
    }
}

}  // namespace engine
