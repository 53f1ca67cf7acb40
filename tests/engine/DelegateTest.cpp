/*
 * Checks how the two callback lists store, call and drop delegates. A subscriber is removed by
 * passing an equal delegate, so the tests keep copies of lambda delegates and rebuild bound ones
 * from the same method and target. The cases cover order, replacement of a whole list, targets
 * that have died, several threads changing one list, and a listener added in the middle of a call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/CallbackList.h"
#include "engine/StaticCallbackList.h"

namespace {

// The two methods add different amounts, so a call that reached the wrong one would show as 100
// instead of 1.
struct Counter {
    int calls = 0;
    void Hit() { ++calls; }
    void Other() { calls += 100; }
};

TEST(StaticCallbackList, FiresInSubscriptionOrderAndUnsubscribesByIdentity) {
    engine::StaticCallbackList<void()> list;
    std::vector<int> order;
    // Kept in a variable because the same delegate is needed again to unsubscribe it.
    auto first = engine::Delegate<void()>::Lambda([&] { order.push_back(1); });
    auto second = engine::Delegate<void()>::Lambda([&] { order.push_back(2); });
    list.Fire();  // empty: nothing happens
    list.Subscribe(first);
    list.Subscribe(second);
    list.Fire();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));

    Counter a;
    Counter b;
    list.Subscribe(engine::Delegate<void()>::Bind<&Counter::Hit>(&a));
    // Same operation on another target, and another operation on the same target, are different.
    list.Unsubscribe(engine::Delegate<void()>::Bind<&Counter::Hit>(&b));
    list.Unsubscribe(engine::Delegate<void()>::Bind<&Counter::Other>(&a));
    list.Unsubscribe(first);
    order.clear();
    list.Fire();
    EXPECT_EQ(order, (std::vector<int>{2}));
    // One call shows that neither of the two near matches above removed the subscription of a.
    EXPECT_EQ(a.calls, 1);
}

TEST(StaticCallbackList, AssignmentTakesTheOtherListsSubscribers) {
    // A record of lists is reset by assigning it a fresh one.
    struct Record {
        engine::StaticCallbackList<void()> first;
        engine::StaticCallbackList<void(int)> second;
    };
    Record record;
    Counter counter;
    int sum = 0;
    record.first.Subscribe(engine::Delegate<void()>::Bind<&Counter::Hit>(&counter));
    record.second.Subscribe(engine::Delegate<void(int)>::Lambda([&](int v) { sum += v; }));
    // The old subscribers go with the old lists, so the two calls below reach nobody: the counter
    // stays 0 and the 5 is not added to sum.
    record = Record{};
    record.first.Fire();
    record.second.Fire(5);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(sum, 0);

    engine::StaticCallbackList<void()> source;
    source.Subscribe(engine::Delegate<void()>::Bind<&Counter::Hit>(&counter));
    // Assigning from a filled list carries its subscriber over, so the next Fire raises the
    // counter from 0 to 1.
    record.first = std::move(source);
    record.first.Fire();
    EXPECT_EQ(counter.calls, 1);
}

TEST(StaticCallbackList, DelegateBoundToDeadTargetDoesNothing) {
    Counter c;
    // The token is passed beside the target and tells the delegate whether that target may still
    // be called. Clearing the flag between the two calls leaves the count at 1.
    auto life = std::make_shared<engine::Liveness>();
    engine::StaticCallbackList<void()> list;
    list.Subscribe(engine::Delegate<void()>::Bind<&Counter::Hit>(&c, life));
    list.Fire();
    life->alive = false;
    list.Fire();
    EXPECT_EQ(c.calls, 1);
}

// Run under the asan and tsan presets as well: subscribers must never be lost or duplicated
// while several threads subscribe and unsubscribe at once.
TEST(StaticCallbackListConcurrent, NoSubscriberLostUnderConcurrentSubscribeAndUnsubscribe) {
    engine::StaticCallbackList<void()> list;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    // Sized before the threads start. Each thread appends only to its own inner vector, so this
    // record needs no lock.
    std::vector<std::vector<engine::Delegate<void()>>> kept(kThreads);
    std::atomic<bool> done{false};
    std::atomic<long> fired{0};
    // A reader fires all along, so replaced lists are read while they are retired.
    std::thread reader([&] {
        while (!done.load()) {
            list.Fire();
            fired.fetch_add(1);
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The objects captured by
        // reference live until the threads are joined.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                auto keep = engine::Delegate<void()>::Lambda([] {});
                // Removed again in the same round, so the list keeps growing and shrinking while
                // the other threads use it.
                auto churn = engine::Delegate<void()>::Lambda([] {});
                list.Subscribe(keep);
                list.Subscribe(churn);
                list.Fire();
                list.Unsubscribe(churn);
                kept[t].push_back(keep);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    // Set only after the writers are joined, so the reader may keep firing during all their
    // changes.
    done.store(true);
    reader.join();
    EXPECT_GT(fired.load(), 0);
    // 4 threads keep 200 delegates each, so 800 must remain. A lost update would change this
    // number, as would a churn delegate left behind.
    EXPECT_EQ(list.Count(), static_cast<std::size_t>(kThreads * kPerThread));
    for (auto& perThread : kept) {
        for (auto& d : perThread) {
            list.Unsubscribe(d);
        }
    }
    EXPECT_EQ(list.Count(), 0u);
}

TEST(CallbackList, InvokesInOrderAndTakesListenersPresentAtStart) {
    engine::CallbackList<void(int)> list;
    std::vector<int> seen;
    engine::Delegate<void(int)> late =
        engine::Delegate<void(int)>::Lambda([&](int v) { seen.push_back(v * 10); });
    // Adds a listener while the list is being invoked. That listener would push 10, so seeing only
    // the 1 proves it was not called in the same pass.
    list.AddListener(engine::Delegate<void(int)>::Lambda([&](int v) {
        seen.push_back(v);
        list.AddListener(late);
    }));
    list.Invoke(1);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    list.RemoveListener(late);
    list.RemoveListener(late);  // unknown now: no change
    // The first listener remains: late was added once and removed once, and the second removal
    // took nothing else.
    EXPECT_EQ(list.Count(), 1u);
}

}  // namespace
