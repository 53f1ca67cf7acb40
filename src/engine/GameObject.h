#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/Transform.h"

namespace engine {

class Component;
class Engine;

/// A scene object: a name, a transform with a parent, an active flag, a layer and components.
/// Objects are created and destroyed through the Engine, which owns them.
class GameObject {
  public:
    GameObject(Engine& engine, std::string name, int sceneHandle);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// The object's own flag; it runs only while it and all its ancestors are active.
    bool activeSelf() const { return activeSelf_; }
    /// Kept up to date by SetActive and by re-parenting, since every frame asks it of every
    /// component.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating wakes and enables its components (Awake, OnEnable); deactivating disables them.
    void SetActive(bool active);

    /// Layer 0..31, used by physics masks.
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    int sceneHandle() const { return sceneHandle_; }
    bool IsDestroyed() const { return !life_->alive; }
    Ref<GameObject> GetRef() { return Ref<GameObject>(this, life_); }
    const std::shared_ptr<Liveness>& Life() const { return life_; }

    /// Adds a component; on an active object it wakes at once (Awake, then OnEnable).
    template <class T, class... A>
    T& AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& c = *owned;
        Attach(std::move(owned), /*wake=*/true);
        return c;
    }
    /// Adds a component without waking it: the scene and template builder set its fields first
    /// and wake the whole tree at the end.
    Component& AddComponentUnwoken(std::unique_ptr<Component> component);

    /// The first live component of type T on this object, or none.
    template <class T>
    Ref<T> GetComponent() const {
        for (const auto& c : components_) {
            if (T* p = dynamic_cast<T*>(c.get()); p && !p->IsDestroyed()) {
                return Ref<T>(p, p->Life());
            }
        }
        return {};
    }
    /// The first live T on this object or its nearest ancestor that has one.
    template <class T>
    Ref<T> GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent()) {
            if (Ref<T> found = t->gameObject().GetComponent<T>()) {
                return found;
            }
        }
        return {};
    }
    /// The first live T on this object or any descendant, depth first.
    template <class T>
    Ref<T> GetComponentInChildren() const {
        if (Ref<T> found = GetComponent<T>()) {
            return found;
        }
        for (const Transform* child : transform_.children()) {
            if (Ref<T> found = child->gameObject().GetComponentInChildren<T>()) {
                return found;
            }
        }
        return {};
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class Engine;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component, bool wake);
    /// Derives activeInHierarchy_ of this object and everything under it from the parent.
    void RefreshActiveInHierarchy();

    Engine& engine_;
    std::string name_;
    Transform transform_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    int layer_ = 0;
    int sceneHandle_ = 0;
    bool dontDestroyOnLoad_ = false;
    bool pendingRelease_ = false;
    std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
