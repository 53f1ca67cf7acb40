#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/Ref.h"

namespace engine {

template <class Signature>
class Delegate;

/// A callable with an identity, so that a list can remove exactly the callback it was given:
/// two delegates are equal when they call the same operation on the same target. A delegate
/// bound to an engine object or component carries its liveness and does nothing once the target
/// has been destroyed.
template <class R, class... Args>
class Delegate<R(Args...)> {
  public:
    Delegate() = default;

    /// `Method` on `target`; its identity is the pair.
    template <auto Method, class C>
    static Delegate Bind(C* target) {
        Delegate d;
        d.target_ = const_cast<void*>(static_cast<const void*>(target));
        d.thunk_ = &MemberThunk<Method, C>;
        return d;
    }

    /// As Bind, and the delegate turns inert when the handle's target is destroyed.
    template <auto Method, class C>
    // NOLINTNEXTLINE(performance-unnecessary-value-param): moved in (the check misses it here)
    static Delegate Bind(C* target, std::shared_ptr<const Liveness> life) {
        Delegate d = Bind<Method>(target);
        d.life_ = std::move(life);
        return d;
    }

    /// A free function or static operation; its identity is the function.
    template <auto Function>
    static Delegate From() {
        Delegate d;
        d.thunk_ = &FreeThunk<Function>;
        return d;
    }

    /// Any callable. Each call of Lambda makes a new identity; keep the delegate to remove it.
    template <class F>
    static Delegate Lambda(F&& f) {
        Delegate d;
        d.function_ = std::make_shared<std::function<R(Args...)>>(std::forward<F>(f));
        d.target_ = d.function_.get();
        d.thunk_ = &FunctionThunk;
        return d;
    }

    /// A delegate built by the scene wiring: a type-erased call on a live-tracked target.
    static Delegate Erased(void* target, R (*thunk)(void*, Args...),
                           // NOLINTNEXTLINE(performance-unnecessary-value-param): moved in
                           std::shared_ptr<const Liveness> life) {
        Delegate d;
        d.target_ = target;
        d.thunk_ = thunk;
        d.life_ = std::move(life);
        return d;
    }

    explicit operator bool() const { return thunk_ != nullptr; }

    /// False when bound to a destroyed target.
    bool IsLive() const { return thunk_ && (!life_ || life_->alive); }

    R operator()(Args... args) const {
        if (!IsLive()) {
            if constexpr (std::is_void_v<R>) {
                return;
            } else {
                return R{};
            }
        }
        return thunk_(target_, std::forward<Args>(args)...);
    }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a.target_ == b.target_ && a.thunk_ == b.thunk_;
    }

  private:
    template <auto Method, class C>
    static R MemberThunk(void* target, Args... args) {
        return (static_cast<C*>(target)->*Method)(std::forward<Args>(args)...);
    }
    template <auto Function>
    static R FreeThunk(void*, Args... args) {
        return Function(std::forward<Args>(args)...);
    }
    static R FunctionThunk(void* target, Args... args) {
        return (*static_cast<std::function<R(Args...)>*>(target))(std::forward<Args>(args)...);
    }

    void* target_ = nullptr;
    R (*thunk_)(void*, Args...) = nullptr;
    std::shared_ptr<const Liveness> life_;
    std::shared_ptr<std::function<R(Args...)>> function_;
};

}  // namespace engine
