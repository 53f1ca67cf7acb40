#pragma once

#include <atomic>
#include <vector>

#include "engine/Delegate.h"

namespace engine {

/// A process-wide multicast list. Subscribe and Unsubscribe build a new list and publish it with
/// a compare-and-swap retry loop, so both are safe from any thread without a lock; Fire reads
/// the published list once and calls every subscriber synchronously, in subscription order, on
/// the calling thread. A subscriber's exception reaches the caller of Fire.
///
/// NOTE: a replaced list may still be read by a Fire on another thread. It is retired, not
/// freed, and retired lists are freed by a later replacement that sees no Fire in progress
/// (or when the list itself goes), so no reader ever sees freed memory.
template <class Signature>
class StaticCallbackList;

template <class... Args>
class StaticCallbackList<void(Args...)> {
  public:
    using Callback = Delegate<void(Args...)>;

    StaticCallbackList() : list_(new Node{}) {}
    StaticCallbackList(const StaticCallbackList&) = delete;
    StaticCallbackList& operator=(const StaticCallbackList&) = delete;
    /// Gives this list the subscribers of `other`, published like a Subscribe (safe while this
    /// list is fired or changed on other threads); `other` keeps its own. A state record of
    /// lists is reset by assigning it a fresh one.
    // NOLINTNEXTLINE(performance-noexcept-move-constructor): it copies and allocates, so can throw
    StaticCallbackList& operator=(StaticCallbackList&& other) {
        if (this != &other) {
            std::vector<Callback> taken;
            {
                ReaderScope reading(other.readers_);
                taken = other.list_.load()->callbacks;
            }
            Replace([&](const Node&) { return new Node{std::move(taken), nullptr}; });
        }
        return *this;
    }
    ~StaticCallbackList() {
        delete list_.load();
        FreeChain(retired_.exchange(nullptr));
    }

    void Subscribe(const Callback& callback) {
        Replace([&](const Node& old) {
            Node* next = new Node{old.callbacks, nullptr};
            next->callbacks.push_back(callback);
            return next;
        });
    }

    /// Removes the last registration of `callback`; a callback that is not in the list leaves it
    /// unchanged.
    void Unsubscribe(const Callback& callback) {
        Replace([&](const Node& old) -> Node* {
            for (auto it = old.callbacks.rbegin(); it != old.callbacks.rend(); ++it) {
                if (*it == callback) {
                    Node* next = new Node{old.callbacks, nullptr};
                    next->callbacks.erase(next->callbacks.begin() +
                                          (old.callbacks.rend() - it - 1));
                    return next;
                }
            }
            return nullptr;
        });
    }

    void Fire(Args... args) const {
        // One read of the list: subscribers added or removed while firing take effect next time.
        ReaderScope reading(readers_);
        const Node* snapshot = list_.load();
        for (const Callback& callback : snapshot->callbacks) {
            callback(args...);
        }
    }

    /// Removes every subscriber (tests start from an empty list).
    void Clear() {
        Replace([](const Node& old) { return old.callbacks.empty() ? nullptr : new Node{}; });
    }

    std::size_t Count() const {
        ReaderScope reading(readers_);
        return list_.load()->callbacks.size();
    }
    bool Empty() const { return Count() == 0; }

  private:
    struct Node {
        std::vector<Callback> callbacks;
        Node* nextRetired = nullptr;
    };

    struct ReaderScope {
        explicit ReaderScope(std::atomic<int>& r) : readers(r) { readers.fetch_add(1); }
        ~ReaderScope() { readers.fetch_sub(1); }
        std::atomic<int>& readers;
    };

    template <class Make>
    void Replace(Make make) {
        Node* expected = nullptr;
        {
            // The list being copied must not be freed while it is copied.
            ReaderScope reading(readers_);
            expected = list_.load();
            for (;;) {
                Node* next = make(*expected);
                if (!next) {
                    return;
                }
                if (list_.compare_exchange_weak(expected, next)) {
                    break;
                }
                delete next;
            }
        }
        Retire(expected);
        Reclaim();
    }

    void Retire(Node* node) {
        node->nextRetired = retired_.load();
        while (!retired_.compare_exchange_weak(node->nextRetired, node)) {
        }
    }

    void Reclaim() {
        Node* batch = retired_.exchange(nullptr);
        if (!batch) {
            return;
        }
        // Every list in the batch was replaced before it was taken; a Fire that began after
        // this check reads a newer list. With readers about, hand the batch back.
        if (readers_.load() == 0) {
            FreeChain(batch);
            return;
        }
        while (batch) {
            Node* next = batch->nextRetired;
            Retire(batch);
            batch = next;
        }
    }

    static void FreeChain(Node* node) {
        while (node) {
            Node* next = node->nextRetired;
            delete node;
            node = next;
        }
    }

    std::atomic<Node*> list_;
    std::atomic<Node*> retired_{nullptr};
    mutable std::atomic<int> readers_{0};
};

}  // namespace engine
