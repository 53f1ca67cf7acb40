#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "engine/Delegate.h"

namespace engine {

/// A process-wide multicast list. Subscribe and Unsubscribe build a new list and publish it with
/// a compare-and-swap retry loop, so both are safe from any thread without a lock; Fire reads
/// the published list once and calls every subscriber synchronously, in subscription order, on
/// the calling thread. A subscriber's exception reaches the caller of Fire.
template <class Signature>
class StaticCallbackList;

template <class... Args>
class StaticCallbackList<void(Args...)> {
  public:
    using Callback = Delegate<void(Args...)>;
    using List = std::vector<Callback>;

    StaticCallbackList() : list_(std::make_shared<const List>()) {}
    StaticCallbackList(const StaticCallbackList&) = delete;
    StaticCallbackList& operator=(const StaticCallbackList&) = delete;

    void Subscribe(const Callback& callback) {
        Replace([&](const List& old) {
            auto next = std::make_shared<List>(old);
            next->push_back(callback);
            return next;
        });
    }

    /// Removes the last registration of `callback`; a callback that is not in the list leaves it
    /// unchanged.
    void Unsubscribe(const Callback& callback) {
        Replace([&](const List& old) -> std::shared_ptr<List> {
            for (auto it = old.rbegin(); it != old.rend(); ++it) {
                if (*it == callback) {
                    auto next = std::make_shared<List>(old);
                    next->erase(next->begin() + (old.rend() - it - 1));
                    return next;
                }
            }
            return nullptr;
        });
    }

    void Fire(Args... args) const {
        // One read of the list: subscribers added or removed while firing take effect next time.
        const std::shared_ptr<const List> snapshot = list_.load(std::memory_order_acquire);
        for (const Callback& callback : *snapshot) {
            callback(args...);
        }
    }

    std::size_t Count() const { return list_.load(std::memory_order_acquire)->size(); }
    bool Empty() const { return Count() == 0; }
    void Clear() { list_.store(std::make_shared<const List>(), std::memory_order_release); }

  private:
    template <class Make>
    void Replace(Make make) {
        std::shared_ptr<const List> expected = list_.load(std::memory_order_acquire);
        for (;;) {
            std::shared_ptr<const List> next = make(*expected);
            if (!next) {
                return;
            }
            if (list_.compare_exchange_weak(expected, std::move(next), std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
                return;
            }
        }
    }

    std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace engine
