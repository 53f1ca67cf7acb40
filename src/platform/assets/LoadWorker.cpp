/*
 * Callers append jobs to a mutex-guarded queue and signal a condition variable; the loop pops them
 * from the front.
 */
#include "platform/assets/LoadWorker.h"

namespace platform {

LoadWorker::~LoadWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // Not joinable when no job was ever queued.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void LoadWorker::Run(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Loop(); });
        }
    }
    wake_.notify_one();
}

void LoadWorker::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The predicate is tested before sleeping, so a notify sent while a job runs is not lost.
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;  // stopping, with nothing left to run
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Lets Run queue more meanwhile, even from within the job.
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace platform
