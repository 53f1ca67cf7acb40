#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

#include "engine/Task.h"

namespace engine {

/// The result of an asynchronous request (an asset load, an SDK call), completed once on the
/// main thread by whoever serves it. A sequence awaits it with `co_await op` and continues in
/// the first frame after completion; an operation already complete does not cost a frame.
template <class T>
class AsyncOperation {
  public:
    struct State {
        bool done = false;
        std::optional<T> result;
    };

    AsyncOperation() : state_(std::make_shared<State>()) {}

    /// Marks the operation complete with its result. Later calls are ignored.
    void Complete(T result) const {
        if (!state_->done) {
            state_->result = std::move(result);
            state_->done = true;
        }
    }
    bool IsDone() const { return state_->done; }
    /// The result; valid once IsDone().
    const T& Result() const { return *state_->result; }

    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<TaskPromise> h) const {
        TaskWait& wait = h.promise().wait;
        wait = TaskWait{};
        wait.kind = TaskWait::Kind::Flag;
        wait.flag = &state_->done;
        wait.keep = state_;
        FillFrame(h);
    }
    const T& await_resume() const { return *state_->result; }

  private:
    static void FillFrame(std::coroutine_handle<TaskPromise> h);
    std::shared_ptr<State> state_;
};

/// Records the frame in which a wait began (defined with the scheduler).
void MarkWaitFrame(std::coroutine_handle<TaskPromise> h);

template <class T>
void AsyncOperation<T>::FillFrame(std::coroutine_handle<TaskPromise> h) {
    MarkWaitFrame(h);
}

}  // namespace engine
