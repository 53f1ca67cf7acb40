#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/Time.h"

namespace engine {

/// Runs timed sequences and delayed calls on the main thread, each owned by a host (a component):
/// when the host is destroyed its sequences and pending calls end and nothing of them runs again.
class Scheduler {
  public:
    using SequenceId = engine::SequenceId;

    explicit Scheduler(const Time& time);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Starts `task` for `host`: it runs at once up to its first wait. An exception that
    /// escapes it is logged at error level and ends it. Returns 0 when the task ended already.
    SequenceId Start(const void* host, std::shared_ptr<const Liveness> hostLife, Task task,
                     std::string_view hostName = {});
    /// Ends all of a host's sequences. A sequence that is running its current step is destroyed
    /// as soon as that step suspends.
    void StopAll(const void* host);
    std::size_t RunningCount(const void* host) const;

    /// Calls `call` after `delaySeconds` of scaled game time, never earlier than the next frame.
    /// The slots of finished calls are kept and reused, so a host that schedules the same call
    /// again each frame takes no new memory.
    void Invoke(const void* host, std::shared_ptr<const Liveness> hostLife, std::string_view name,
                double delaySeconds, std::function<void()> call);
    /// Cancels every pending call of that name of the host.
    void CancelInvoke(const void* host, std::string_view name);
    void CancelAllInvokes(const void* host);
    bool IsInvoking(const void* host, std::string_view name) const;
    /// The game time at which the earliest pending call of that name of the host is due; none
    /// when none is pending.
    std::optional<double> InvokeDue(const void* host, std::string_view name) const;

    /// Frame steps, called by the engine: due delayed calls, then sequences whose wait is over.
    void RunDelayedCalls();
    void ResumeSequences();

    double GameTime() const { return time_.time(); }
    double RealTime() const { return time_.frameRealtime(); }
    std::int64_t Frame() const { return time_.frameCount(); }

  private:
    struct Sequence {
        SequenceId id = 0;
        const void* host = nullptr;
        std::shared_ptr<const Liveness> life;
        Task::Handle root;
        std::string hostName;
        bool running = false;
        bool cancelled = false;
    };
    struct DelayedCall {
        std::uint64_t order = 0;
        const void* host = nullptr;
        std::shared_ptr<const Liveness> life;
        std::string name;
        double due = 0.0;
        std::int64_t sinceFrame = 0;
        std::function<void()> call;
        bool cancelled = false;
        /// A finished slot kept for reuse: its name keeps its storage, the rest is released.
        bool spare = false;
    };

    bool WaitIsOver(const TaskWait& wait) const;
    /// Resumes `leaf` and walks up through parents that its end lets continue. Returns true when
    /// the whole sequence has ended.
    bool Step(std::size_t index, Task::Handle leaf);
    void Finish(std::size_t index);
    void Compact();

    const Time& time_;
    std::vector<Sequence> sequences_;
    std::vector<DelayedCall> delayed_;
    std::vector<std::size_t> dueScratch_;
    /// Indices of spare slots in delayed_.
    std::vector<std::size_t> spareSlots_;
    SequenceId nextId_ = 1;
    std::uint64_t nextOrder_ = 1;
    int depth_ = 0;
};

}  // namespace engine
