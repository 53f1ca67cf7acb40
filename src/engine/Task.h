#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace engine {

class Scheduler;
class TaskPromise;

/// The number the scheduler gives a sequence it starts; 0 for one that ended at once.
using SequenceId = std::uint64_t;

/// What a suspended sequence waits for. Checked by the scheduler once per frame.
struct TaskWait {
    enum class Kind { None, NextFrame, GameSeconds, RealSeconds, Flag };
    Kind kind = Kind::None;
    /// Frame in which the wait began; a wait never ends in that same frame.
    std::int64_t sinceFrame = 0;
    /// Deadline in game or real seconds since start-up.
    double until = 0.0;
    /// For Flag: the completion flag of an asynchronous operation, kept alive by `keep`.
    const bool* flag = nullptr;
    std::shared_ptr<const void> keep;
};

/// A timed sequence: a C++20 coroutine that runs in steps on the main thread. It starts when a
/// host component starts it (Component::StartSequence) or when another sequence awaits it, and
/// it belongs to that host: destroying the host ends it with its locals. Await:
///   co_await WaitForSeconds(s);          scaled game time, held while the time scale is 0
///   co_await WaitForSecondsRealtime(s);  real time
///   co_await WaitUntilRealtime(t);       real time, to a deadline
///   co_await NextFrame();                one frame
///   co_await operation;                  an AsyncOperation, until it completes
///   co_await OtherTask();                a nested sequence, until it ends
class [[nodiscard]] Task {
  public:
    using promise_type = TaskPromise;
    using Handle = std::coroutine_handle<TaskPromise>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a Task runs it inline; the awaiting sequence resumes when it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    bool await_suspend(std::coroutine_handle<TaskPromise> parent);
    void await_resume();

  private:
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

class TaskPromise {
  public:
    Task get_return_object() { return Task(Task::Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    Scheduler* scheduler = nullptr;
    TaskWait wait;
    /// The nested sequence this one awaits, and the one awaiting this.
    std::coroutine_handle<TaskPromise> child;
    std::coroutine_handle<TaskPromise> parent;
    std::exception_ptr exception;
};

/// Awaitable: scaled game seconds.
struct WaitForSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<TaskPromise> h) const;
    void await_resume() const noexcept {}
};

/// Awaitable: real seconds, unaffected by the time scale.
struct WaitForSecondsRealtime {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<TaskPromise> h) const;
    void await_resume() const noexcept {}
};

/// Awaitable: until the frame's real time since start-up reaches `until` (seconds). A deadline
/// already reached goes on at once, in this frame: a sequence that counts against deadlines
/// keeps its count through frames longer than its step.
struct WaitUntilRealtime {
    double until;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<TaskPromise> h) const;
    void await_resume() const noexcept {}
};

/// Awaitable: the rest of this frame; the sequence goes on in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<TaskPromise> h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
