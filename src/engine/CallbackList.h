#pragma once

#include <algorithm>
#include <vector>

#include "engine/Delegate.h"

namespace engine {

/// A configurable callback list: listeners come from the scene configuration (wired by method
/// name) or from code. Invoke calls every listener in order. Main thread only.
template <class Signature>
class CallbackList;

template <class... Args>
class CallbackList<void(Args...)> {
  public:
    using Listener = Delegate<void(Args...)>;

    void AddListener(const Listener& listener) { listeners_.push_back(listener); }

    /// Removes the first registration of `listener`; an unknown listener changes nothing.
    void RemoveListener(const Listener& listener) {
        auto it = std::find(listeners_.begin(), listeners_.end(), listener);
        if (it != listeners_.end()) {
            listeners_.erase(it);
        }
    }
    void RemoveAllListeners() { listeners_.clear(); }

    void Invoke(Args... args) const {
        // A listener may add or remove listeners: call the ones present when Invoke began.
        const std::vector<Listener> snapshot = listeners_;
        for (const Listener& listener : snapshot) {
            listener(args...);
        }
    }

    std::size_t Count() const { return listeners_.size(); }

  private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
