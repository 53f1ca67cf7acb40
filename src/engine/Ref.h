#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

/// The liveness flag shared by an object or component and every handle to it. It outlives the
/// thing it describes, so a handle can always ask.
struct Liveness {
    bool alive = true;
};

using LivenessPtr = std::shared_ptr<Liveness>;

/// A handle to an engine-owned object or component. It compares equal to none as soon as its
/// target is destroyed, although the memory itself is released only at the end of the frame.
/// A handle never owns its target.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): none converts implicitly
    Ref(T* target, std::shared_ptr<const Liveness> life)
        : target_(target), life_(target ? std::move(life) : nullptr) {}

    template <class U>
    // NOLINTNEXTLINE(google-explicit-constructor): upcasts are implicit
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : target_(other.target_), life_(other.life_) {}

    /// The target, or nullptr when it was never set or has been destroyed.
    T* Get() const { return (life_ && life_->alive) ? target_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

    T* operator->() const {
        T* p = Get();
        assert(p && "Ref: dereferenced a handle whose target is none or destroyed");
        return p;
    }
    T& operator*() const { return *operator->(); }

    /// True when the handle was set once, whether or not its target still lives.
    bool WasSet() const { return life_ != nullptr; }
    void Reset() {
        target_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return a.Get() == b.Get();
    }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  private:
    template <class U>
    friend class Ref;

    T* target_ = nullptr;
    std::shared_ptr<const Liveness> life_;
};

}  // namespace engine
