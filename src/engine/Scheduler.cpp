/*
 * Drives coroutine sequences and delayed calls from the frame clock. Awaitables record a wait in
 * the suspended coroutine's promise; once a frame ResumeSequences finds the innermost coroutine of
 * each sequence, tests its wait and lets Step resume it and then the parents its end releases.
 * Sequences and delayed calls sit in vectors addressed by index, because user code run from here
 * can add to both. Ending or cancelling therefore only marks an entry or empties its root, and
 * removal or reuse waits until no loop depends on the indices. Before outside code is run, the
 * owner's cancelled mark and liveness flag are checked again.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <cassert>

#include "engine/AsyncOperation.h"
#include "engine/Guard.h"

namespace engine {

// --- Awaitables -------------------------------------------------------------------------------

namespace {

// Start sets the scheduler on a root and Task::await_suspend copies it to each nested coroutine,
// so it is present by the time a body can reach a wait.
Scheduler& SchedulerOf(std::coroutine_handle<TaskPromise> h) {
    assert(h.promise().scheduler && "a sequence must be started by a host before it can wait");
    return *h.promise().scheduler;
}

void BeginWait(std::coroutine_handle<TaskPromise> h, TaskWait::Kind kind, double until) {
    TaskWait& wait = h.promise().wait;
    // Clears what an earlier wait left behind, including a flag and the object kept alive for it.
    wait = TaskWait{};
    wait.kind = kind;
    wait.until = until;
    wait.sinceFrame = SchedulerOf(h).Frame();
}

}  // namespace

// Stamps only the frame; the kind, deadline and flag of the wait stay as they are.
void MarkWaitFrame(std::coroutine_handle<TaskPromise> h) {
    h.promise().wait.sinceFrame = SchedulerOf(h).Frame();
}

void WaitForSeconds::await_suspend(std::coroutine_handle<TaskPromise> h) const {
    // The deadline counts from the frame's game time: 0.5 s begun at 2.0 gives 2.5. If the first
    // frame past it is at 2.51, a following wait counts from 2.51, so overshoot adds up.
    BeginWait(h, TaskWait::Kind::GameSeconds, SchedulerOf(h).GameTime() + seconds);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<TaskPromise> h) const {
    BeginWait(h, TaskWait::Kind::RealSeconds, SchedulerOf(h).RealTime() + seconds);
}

bool WaitUntilRealtime::await_suspend(std::coroutine_handle<TaskPromise> h) const {
    if (SchedulerOf(h).RealTime() >= until) {
        // False means the coroutine does not stay suspended and runs on within the same step.
        return false;
    }
    BeginWait(h, TaskWait::Kind::RealSeconds, until);
    return true;
}

void NextFrame::await_suspend(std::coroutine_handle<TaskPromise> h) const {
    BeginWait(h, TaskWait::Kind::NextFrame, 0.0);
}

bool Task::await_suspend(std::coroutine_handle<TaskPromise> parent) {
    TaskPromise& child = handle_.promise();
    child.scheduler = parent.promise().scheduler;
    child.parent = parent;
    parent.promise().child = handle_;
    // While a child is linked, the scheduler looks at the child's wait and not at this one, so it
    // is left blank.
    parent.promise().wait = TaskWait{};
    // NOTE: the child runs inline here and the parent only suspends when the child does. This
    // keeps long chains of awaits that finish at once off the stack (no symmetric transfer).
    handle_.resume();
    // The child finished without waiting: both links are undone and false lets the parent continue
    // at once. Otherwise the links stay, and Step continues the parent when the child ends.
    if (handle_.done()) {
        parent.promise().child = {};
        child.parent = {};
        return false;
    }
    return true;
}

// Rethrows the child's exception inside the parent, which may catch it. Uncaught, it is stored in
// the parent's promise and climbs one level at a time to the root, where Finish logs it.
void Task::await_resume() {
    if (handle_ && handle_.promise().exception) {
        std::rethrow_exception(handle_.promise().exception);
    }
}

// --- Scheduler --------------------------------------------------------------------------------

Scheduler::Scheduler(const Time& time) : time_(time) {
    dueScratch_.reserve(16);
}

Scheduler::~Scheduler() {
    for (Sequence& s : sequences_) {
        if (s.root) {
            s.root.destroy();
        }
    }
}

Scheduler::SequenceId Scheduler::Start(const void* host, std::shared_ptr<const Liveness> hostLife,
                                       Task task, std::string_view hostName) {
    Task::Handle root = task.Release();
    if (!root) {
        return 0;
    }
    // A dead host gets no first step; the released frame has no other owner now, so it is
    // destroyed here.
    if (hostLife && !hostLife->alive) {
        root.destroy();
        return 0;
    }
    root.promise().scheduler = this;
    const SequenceId id = nextId_++;
    sequences_.push_back(Sequence{id, host, std::move(hostLife), root, std::string(hostName)});
    const std::size_t index = sequences_.size() - 1;
    const bool ended = Step(index, root);
    Sequence& s = sequences_[index];
    if (ended || s.cancelled || (s.life && !s.life->alive)) {
        Finish(index);
        // Erasing shifts indices, so it is done only when no Step or ResumeSequences further up
        // the stack is using one.
        if (depth_ == 0) {
            Compact();
        }
        return ended ? 0 : id;
    }
    return id;
}

bool Scheduler::Step(std::size_t index, Task::Handle leaf) {
    // NOTE: a step may start other sequences, which grows sequences_: never hold a reference to
    // an element across a resume; look it up again by index.
    ++depth_;
    sequences_[index].running = true;
    Task::Handle h = leaf;
    h.resume();
    while (h.done()) {
        const Task::Handle parent = h.promise().parent;
        const Sequence& s = sequences_[index];
        // A step may have stopped its own sequence or destroyed its host; the parents must then
        // not run, and the caller finishes the sequence.
        if (!parent || s.cancelled || (s.life && !s.life->alive)) {
            break;
        }
        // Unlink before resuming: the parent may destroy the child's frame as soon as it
        // continues, so the child's promise cannot be touched afterwards.
        parent.promise().child = {};
        h.promise().parent = {};
        h = parent;
        h.resume();
    }
    sequences_[index].running = false;
    --depth_;
    return sequences_[index].root.done();
}

void Scheduler::Finish(std::size_t index) {
    Sequence& s = sequences_[index];
    if (!s.root) {
        return;
    }
    if (s.root.done() && s.root.promise().exception) {
        std::string line = "Sequence";
        if (!s.hostName.empty()) {
            line += " of " + s.hostName;
        }
        line += " ended by an exception: " + DescribeException(s.root.promise().exception);
        Log::Error(line);
    }
    // The root is emptied before the frame is destroyed, since destructors of its locals may call
    // back into the scheduler. A nested Finish then returns early, and the reference into
    // sequences_ is not used again.
    Task::Handle root = std::exchange(s.root, {});
    root.destroy();
}

void Scheduler::Compact() {
    std::erase_if(sequences_, [](const Sequence& s) { return !s.root; });
}

void Scheduler::StopAll(const void* host) {
    for (std::size_t i = 0; i < sequences_.size(); ++i) {
        if (sequences_[i].host == host && sequences_[i].root) {
            sequences_[i].cancelled = true;
            // A coroutine in the middle of a step cannot be destroyed; the mark makes Start or
            // ResumeSequences finish it once Step returns.
            if (!sequences_[i].running) {
                Finish(i);
            }
        }
    }
}

std::size_t Scheduler::RunningCount(const void* host) const {
    // Entries with an empty root have ended and merely await Compact.
    return static_cast<std::size_t>(std::count_if(
        sequences_.begin(), sequences_.end(),
        [host](const Sequence& s) { return s.host == host && s.root && !s.cancelled; }));
}

bool Scheduler::WaitIsOver(const TaskWait& wait) const {
    // Even a zero-second wait lasts to the next frame: begun in frame 10 it fails here in frame 10
    // and is tested by its kind from frame 11.
    if (wait.sinceFrame >= Frame()) {
        return false;
    }
    switch (wait.kind) {
        case TaskWait::Kind::None:
        case TaskWait::Kind::NextFrame:
            return true;
        case TaskWait::Kind::GameSeconds:
            return GameTime() >= wait.until;
        case TaskWait::Kind::RealSeconds:
            return RealTime() >= wait.until;
        case TaskWait::Kind::Flag:
            return wait.flag == nullptr || *wait.flag;
    }
    return true;
}

void Scheduler::ResumeSequences() {
    ++depth_;
    // Sequences started during this pass began their first step already; they wait for a
    // later frame, so the pass covers only those present when it began.
    const std::size_t count = sequences_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!sequences_[i].root) {
            continue;
        }
        {
            const Sequence& s = sequences_[i];
            if (s.cancelled || (s.life && !s.life->alive)) {
                Finish(i);
                continue;
            }
        }
        Task::Handle leaf = sequences_[i].root;
        // Only the innermost coroutine has a wait that counts: if A awaits B and B awaits C, C is
        // tested and resumed.
        while (leaf.promise().child) {
            leaf = leaf.promise().child;
        }
        if (!WaitIsOver(leaf.promise().wait)) {
            continue;
        }
        const bool ended = Step(i, leaf);
        const Sequence& s = sequences_[i];
        if (ended || s.cancelled || (s.life && !s.life->alive)) {
            Finish(i);
        }
    }
    --depth_;
    if (depth_ == 0) {
        Compact();
    }
}

// --- Delayed calls ----------------------------------------------------------------------------

void Scheduler::Invoke(const void* host, std::shared_ptr<const Liveness> hostLife,
                       std::string_view name, double delaySeconds, std::function<void()> call) {
    if (hostLife && !hostLife->alive) {
        return;
    }
    // A negative delay counts as zero, so the call is due now but still held back by its
    // sinceFrame until a later frame.
    const double due = GameTime() + std::max(0.0, delaySeconds);
    if (spareSlots_.empty()) {
        delayed_.push_back(DelayedCall{nextOrder_++, host, std::move(hostLife), std::string(name),
                                       due, Frame(), std::move(call)});
        return;
    }
    DelayedCall& d = delayed_[spareSlots_.back()];
    spareSlots_.pop_back();
    // A reused slot gets a fresh order number, so calls due at the same time run in the order they
    // were scheduled, whatever their slots.
    d.order = nextOrder_++;
    d.host = host;
    d.life = std::move(hostLife);
    d.name.assign(name);
    d.due = due;
    d.sinceFrame = Frame();
    d.call = std::move(call);
    d.cancelled = false;
    d.spare = false;
}

void Scheduler::CancelInvoke(const void* host, std::string_view name) {
    for (DelayedCall& d : delayed_) {
        if (d.host == host && d.name == name) {
            // Only marked: the slot keeps its place until the end of RunDelayedCalls, which may be
            // iterating right now.
            d.cancelled = true;
        }
    }
}

void Scheduler::CancelAllInvokes(const void* host) {
    for (DelayedCall& d : delayed_) {
        if (d.host == host) {
            d.cancelled = true;
        }
    }
}

bool Scheduler::IsInvoking(const void* host, std::string_view name) const {
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const DelayedCall& d) {
        return d.host == host && d.name == name && !d.cancelled && (!d.life || d.life->alive);
    });
}

std::optional<double> Scheduler::InvokeDue(const void* host, std::string_view name) const {
    std::optional<double> due;
    for (const DelayedCall& d : delayed_) {
        if (d.host == host && d.name == name && !d.cancelled && (!d.life || d.life->alive)) {
            // Keeps the smallest deadline: pending calls due at 4.0 and 3.5 give 3.5.
            due = due ? std::min(*due, d.due) : d.due;
        }
    }
    return due;
}

void Scheduler::RunDelayedCalls() {
    dueScratch_.clear();
    for (std::size_t i = 0; i < delayed_.size(); ++i) {
        const DelayedCall& d = delayed_[i];
        if (d.cancelled) {
            continue;
        }
        if (d.life && !d.life->alive) {
            delayed_[i].cancelled = true;
            continue;
        }
        if (d.sinceFrame < Frame() && GameTime() >= d.due) {
            dueScratch_.push_back(i);
        }
    }
    // Earliest deadline first, ties by order: (due 1.0, order 7), (1.0, 5) and (0.9, 9) run as 9,
    // 5, 7.
    std::sort(dueScratch_.begin(), dueScratch_.end(), [this](std::size_t a, std::size_t b) {
        return delayed_[a].due != delayed_[b].due ? delayed_[a].due < delayed_[b].due
                                                  : delayed_[a].order < delayed_[b].order;
    });
    for (const std::size_t i : dueScratch_) {
        // A call may cancel later ones or destroy their host; check again before each. It may
        // also schedule new calls, which can grow delayed_: look the slot up again by index.
        DelayedCall& d = delayed_[i];
        if (d.cancelled || (d.life && !d.life->alive)) {
            continue;
        }
        // Marked before it runs, so the call sees itself as no longer pending and can schedule
        // itself again under the same name.
        d.cancelled = true;
        // Moved to a local because a new call may reallocate delayed_ while this function is still
        // executing.
        std::function<void()> call = std::move(d.call);
        try {
            call();
        } catch (...) {
            Log::Error("Delayed call '" + delayed_[i].name +
                       "': " + DescribeException(std::current_exception()));
        }
    }
    // Finished and cancelled calls release what they hold and become spare slots.
    for (std::size_t i = 0; i < delayed_.size(); ++i) {
        DelayedCall& d = delayed_[i];
        // Slots become spare only after the due calls have run, so an index in dueScratch_ cannot
        // be given to a new call mid-pass. The spare test keeps a slot from being listed twice.
        if (d.cancelled && !d.spare) {
            d.spare = true;
            d.host = nullptr;
            d.life.reset();
            d.call = nullptr;
            spareSlots_.push_back(i);
        }
    }
}

}  // namespace engine
