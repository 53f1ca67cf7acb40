#pragma once

#include <iterator>
#include <vector>

#include "engine/Delegate.h"

namespace fakes {

/// Subscribers of one notification, called in subscription order. Firing calls the ones
/// present when it began, so a handler may subscribe or unsubscribe while it runs.
template <class Signature>
class FakeSubscribers;

template <class... Args>
class FakeSubscribers<void(Args...)> {
  public:
    using Handler = engine::Delegate<void(Args...)>;

    void Subscribe(const Handler& handler) { handlers_.push_back(handler); }

    /// Removes the last registration of `handler`; an unknown handler changes nothing.
    void Unsubscribe(const Handler& handler) {
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (*it == handler) {
                handlers_.erase(std::next(it).base());
                return;
            }
        }
    }

    void Fire(const Args&... args) const {
        const std::vector<Handler> snapshot = handlers_;
        for (const Handler& handler : snapshot) {
            handler(args...);
        }
    }

    int Count() const { return static_cast<int>(handlers_.size()); }

  private:
    std::vector<Handler> handlers_;
};

}  // namespace fakes
