/*
 * Jobs wait in one queue shared by the callers and a single helper thread, and each leaves the
 * queue before it runs, so it runs once, on whichever side took it. Run queues a job and starts
 * the thread on demand, Loop drains from the front, RunHereIfWaiting pulls out a chosen job, and
 * the destructor finishes what remains. The mutex is not held while a job runs.
 */
#include "backends/assets/LoadWorker.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> threadless{false};

}  // namespace

void LoadWorker::SetThreadless(bool on) {
    threadless = on;
}

LoadWorker::~LoadWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
    // Without a thread, the jobs nobody asked for run here.
    while (!jobs_.empty()) {
        // No lock is taken: the thread, if one was started, has been joined.
        std::function<void()> job = std::move(jobs_.front().run);
        jobs_.pop_front();
        job();
    }
}

std::uint64_t LoadWorker::Run(std::function<void()> job) {
    std::uint64_t number = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        number = ++nextNumber_;
        jobs_.push_back(Job{number, std::move(job)});
        if (!thread_.joinable() && !threadless) {
            thread_ = std::thread([this] { Loop(); });
        }
    }
    wake_.notify_one();
    return number;
}

bool LoadWorker::RunHereIfWaiting(std::uint64_t number) {
    std::function<void()> job;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
            if (it->number == number) {
                job = std::move(it->run);
                jobs_.erase(it);
                break;
            }
        }
    }
    if (!job) {
        return false;
    }
    job();
    return true;
}

void LoadWorker::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Jobs still queued when stopping_ is set run first; only an empty queue ends the thread.
        if (jobs_.empty()) {
            return;  // stopping, with nothing left to run
        }
        std::function<void()> job = std::move(jobs_.front().run);
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace platform
