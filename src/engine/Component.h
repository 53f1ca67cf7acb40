#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Lifecycle.h"
#include "engine/Ref.h"
#include "engine/Task.h"

namespace engine {

class Engine;
class GameObject;
class Transform;

/// Base of every scene component. The engine owns components through their scene object and
/// calls the lifecycle moments documented in Lifecycle.h. Public fields of derived classes are
/// the component's configuration, set by scene files or by code before the component wakes.
class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Engine& engine() const;

    /// The enabled flag; a component runs only while enabled and its object is active.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool IsDestroyed() const { return !life_->alive; }

    /// A handle to this component viewed as T (none when it is not a T).
    template <class T = Component>
    Ref<T> GetRef() {
        T* p = dynamic_cast<T*>(this);
        return p ? Ref<T>(p, life_) : Ref<T>();
    }
    const std::shared_ptr<Liveness>& Life() const { return life_; }

    /// Starts a timed sequence hosted by this component; it ends when this component is
    /// destroyed. Does nothing when the component is already destroyed.
    SequenceId StartSequence(Task task);

    /// Calls this component's operation `method` (declared in its type's description) after
    /// `delaySeconds` of scaled game time. An unknown name is logged as an error.
    void Invoke(std::string_view method, double delaySeconds);
    /// Cancels every pending call of `method`.
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;
    /// The game time (Time::time) at which the earliest pending call of `method` is due; none
    /// when none is pending.
    std::optional<double> InvokeDue(std::string_view method) const;

    /// The registered type name of this component ("GameManager"), or the C++ name.
    std::string TypeName() const;

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // NOTE: the base versions of the three per-frame moments mark the component as not having
    // that moment, and the engine stops calling it there; an override must not call them.
    virtual void FixedUpdate() { state_.noFixedUpdate = true; }
    virtual void Update() { state_.noUpdate = true; }
    virtual void LateUpdate() { state_.noLateUpdate = true; }
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class Engine;
    friend class GameObject;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    LifecycleState state_;
    std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
};

}  // namespace engine
