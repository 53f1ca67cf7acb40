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

}  // namespace
