#include "backends/assets/LoadWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

// The helper is held on its first job; the second, not begun, runs on the caller that takes it
// back, the first cannot be taken back, and destroying the worker still runs what is queued.
TEST(LoadWorkerTest, ConcurrentJobNotBegunRunsOnTheCallerAndTheRestOnTheHelper) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> begun;
    std::thread::id firstOn;
    std::thread::id secondOn;
    std::atomic<int> thirdRuns{0};
    {
        platform::LoadWorker worker;
        const std::uint64_t first = worker.Run([&] {
            firstOn = std::this_thread::get_id();
            begun.set_value();
            released.wait();
        });
        const std::uint64_t second = worker.Run([&] { secondOn = std::this_thread::get_id(); });
        worker.Run([&] { ++thirdRuns; });
        begun.get_future().wait();

        EXPECT_TRUE(worker.RunHereIfWaiting(second));
        EXPECT_EQ(secondOn, std::this_thread::get_id());
        EXPECT_FALSE(worker.RunHereIfWaiting(second));  // it ran once
        EXPECT_FALSE(worker.RunHereIfWaiting(first));   // the helper has it
        release.set_value();
    }
    EXPECT_NE(firstOn, std::this_thread::get_id());
    EXPECT_EQ(thirdRuns.load(), 1);
}

// Without a thread, a job runs on the caller that asks for it, once, and those nobody asked
// for run when the worker goes, in order.
TEST(LoadWorkerTest, AThreadlessWorkerRunsAJobWhenAskedAndTheRestWhenItGoes) {
    platform::LoadWorker::SetThreadless(true);
    std::vector<int> ran;
    std::vector<std::thread::id> on;
    {
        platform::LoadWorker worker;
        const std::uint64_t first = worker.Run([&] {
            ran.push_back(1);
            on.push_back(std::this_thread::get_id());
        });
        worker.Run([&] {
            ran.push_back(2);
            on.push_back(std::this_thread::get_id());
        });
        worker.Run([&] {
            ran.push_back(3);
            on.push_back(std::this_thread::get_id());
        });
        EXPECT_TRUE(ran.empty());
        EXPECT_TRUE(worker.RunHereIfWaiting(first));
        EXPECT_FALSE(worker.RunHereIfWaiting(first));
        EXPECT_EQ(ran, std::vector<int>{1});
    }
    platform::LoadWorker::SetThreadless(false);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    for (const std::thread::id id : on) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

}  // namespace
