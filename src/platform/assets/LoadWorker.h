#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

/// One helper thread that runs the jobs given to it in the order given: the file reads and
/// parses of asynchronous asset loads, off the main thread. The thread starts with the first
/// job. Destroying the worker runs the jobs still queued, then joins the thread, so that
/// whoever waits for a job's result always gets it.
class LoadWorker {
  public:
    LoadWorker() = default;
    ~LoadWorker();
    LoadWorker(const LoadWorker&) = delete;
    LoadWorker& operator=(const LoadWorker&) = delete;

    /// Queues `job` to run on the worker thread.
    void Run(std::function<void()> job);

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform
