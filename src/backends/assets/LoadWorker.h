#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

/// One helper thread that runs the jobs given to it in the order given: the file reads and
/// parses of asynchronous asset loads, off the main thread. The thread starts with the first
/// job. A job the thread has not begun can be taken back and run by whoever needs its result
/// now, rather than waiting for the thread to be scheduled. Destroying the worker runs the jobs
/// still queued, then joins the thread, so that whoever waits for a job's result always gets it.
///
/// A process whose cores are all busy with processes of its own (a what-if run's workers) may
/// switch the thread off (SetThreadless): then no thread starts, and each job runs when its
/// result is asked for (RunHereIfWaiting), or when the worker is destroyed. Nothing the game
/// does depends on which thread ran a job.
class LoadWorker {
  public:
    /// For the workers made from now on in this process. Off by default.
    static void SetThreadless(bool threadless);

    LoadWorker() = default;
    ~LoadWorker();
    LoadWorker(const LoadWorker&) = delete;
    LoadWorker& operator=(const LoadWorker&) = delete;

    /// Queues `job` to run on the worker thread; returns its number.
    std::uint64_t Run(std::function<void()> job);
    /// Runs job `number` on the calling thread when the worker has not begun it; false when
    /// the worker has it (running or done).
    bool RunHereIfWaiting(std::uint64_t number);

  private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    struct Job {
        std::uint64_t number;
        std::function<void()> run;
    };
    std::deque<Job> jobs_;
    std::uint64_t nextNumber_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace platform
