/*
 * Exercises coroutine sequences and delayed calls by the traces they leave. The fixture registers
 * the component type and puts one host in the world; coroutines started on it append to a shared
 * list of steps, while delayed calls raise counters. Each test advances the virtual frames and
 * compares the trace, so both the order of the steps and the frame in which they appear matter.
 * The last test goes to the scheduler directly, with callbacks in place of named methods.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Component.h"
#include "support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

class Host : public engine::Component {
  public:
    int calls = 0;
    // Lets a test go on counting after the host is destroyed, when `calls` can no longer be read.
    int* sink = nullptr;  // outlives the host
    void Ping() {
        ++calls;
        if (sink) {
            ++*sink;
        }
    }
    void Fail() { throw std::runtime_error("delayed failure"); }
    // Invoke finds methods by the names given here; a name missing from this list is logged as an
    // error.
    static void Describe(engine::TypeRegistry::Builder<Host>& t) {
        t.Method<&Host::Ping>("Ping").Method<&Host::Fail>("Fail");
    }
};

class SequenceTest : public EngineFixture {
  protected:
    SequenceTest() {
        // The type is registered before the first host is made, so that its methods can be found
        // by name.
        engine().types().Register<Host>("Host");
        host = &engine().CreateObject("host").AddComponent<Host>();
    }
    Host* host = nullptr;
    std::vector<std::string> steps;
};

// The coroutine keeps only a reference to `steps`, so the list must outlive the sequence; the
// fixture's member does.
engine::Task WaitGame(std::vector<std::string>& steps, double seconds) {
    steps.push_back("begin");
    co_await engine::WaitForSeconds{seconds};
    steps.push_back("after game wait");
}

engine::Task WaitReal(std::vector<std::string>& steps, double seconds) {
    co_await engine::WaitForSecondsRealtime{seconds};
    steps.push_back("after real wait");
}

TEST_F(SequenceTest, RunsAtOnceUpToItsFirstWaitAndResumesWhenTheWaitIsOver) {
    host->StartSequence(WaitGame(steps, 0.5));
    EXPECT_EQ(steps, (std::vector<std::string>{"begin"}));
    RunFor(0.45);
    EXPECT_EQ(steps.size(), 1u);
    // Now 0.55 s have passed in all, just beyond the wait of 0.5 s; the check before it stood at
    // 0.45 s.
    RunFor(0.1);
    EXPECT_EQ(steps, (std::vector<std::string>{"begin", "after game wait"}));
}

TEST_F(SequenceTest, ScaledWaitHoldsAtTimeScaleZeroWhileRealTimeWaitGoesOn) {
    engine().time().SetTimeScale(0.0f);
    host->StartSequence(WaitGame(steps, 1.0));
    host->StartSequence(WaitReal(steps, 1.0));
    RunFor(5.0);
    // Five real seconds end the real-time wait of one second, but game time has not moved. The
    // single "begin" comes from WaitGame, as WaitReal records nothing at its start.
    EXPECT_EQ(steps, (std::vector<std::string>{"begin", "after real wait"}));
    engine().time().SetTimeScale(1.0f);
    RunFor(1.1);
    EXPECT_EQ(steps.back(), "after game wait");
}

TEST_F(SequenceTest, NoStepRunsAfterTheHostIsDestroyed) {
    host->StartSequence(WaitGame(steps, 1.0));
    host->StartSequence(WaitReal(steps, 1.0));
    Frame();
    engine().Destroy(host->gameObject());
    RunFor(3.0);
    EXPECT_EQ(steps, (std::vector<std::string>{"begin"}));
}

engine::Task SelfDestroying(engine::Engine& e, Host& h, std::vector<std::string>& steps) {
    co_await engine::NextFrame{};
    // `h` must not be touched from here on; `steps` belongs to the test and stays valid.
    e.Destroy(h.gameObject());
    steps.push_back("destroyed host");  // the rest of the current step still runs
    co_await engine::NextFrame{};
    steps.push_back("must not run");
}

TEST_F(SequenceTest, SequenceThatDestroysItsHostEndsAtItsNextWait) {
    host->StartSequence(SelfDestroying(engine(), *host, steps));
    // The second wait would be over well within four frames, so a sequence still alive would have
    // left its last step.
    Frames(4);
    EXPECT_EQ(steps, (std::vector<std::string>{"destroyed host"}));
}

engine::Task Inner(std::vector<std::string>& steps, bool fail) {
    steps.push_back("inner");
    co_await engine::NextFrame{};
    if (fail) {
        // Nothing in Outer catches this, so it leaves through the co_await there and "outer
        // continues" is not reached.
        throw std::runtime_error("inner failed");
    }
    steps.push_back("inner done");
}

engine::Task Outer(std::vector<std::string>& steps, bool fail) {
    co_await Inner(steps, fail);
    steps.push_back("outer continues");
    co_await engine::NextFrame{};
    steps.push_back("outer done");
}

TEST_F(SequenceTest, NestedSequenceResumesItsParentAndAnExceptionEndsTheWholeSequence) {
    host->StartSequence(Outer(steps, false));
    // Two NextFrame waits lie on the path, one in each coroutine, so three frames are enough.
    Frames(3);
    EXPECT_EQ(steps,
              (std::vector<std::string>{"inner", "inner done", "outer continues", "outer done"}));
    steps.clear();
    host->StartSequence(Outer(steps, true));
    Frames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"inner"}));
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors()[0].find("inner failed"), std::string::npos);
    // The failed sequence must also be taken off the host's books, not just stop adding steps.
    EXPECT_EQ(engine().scheduler().RunningCount(host), 0u);
}

// The operation is passed by value, yet completing the test's own object wakes this coroutine:
// copies share one state.
engine::Task AwaitOperation(engine::AsyncOperation<int> op, std::vector<std::string>& steps) {
    const int value = co_await op;
    steps.push_back("got " + std::to_string(value));
}

TEST_F(SequenceTest, WaitsForAnAsynchronousOperationAndContinuesInTheNextFrame) {
    engine::AsyncOperation<int> op;
    host->StartSequence(AwaitOperation(op, steps));
    Frames(3);
    EXPECT_TRUE(steps.empty());
    op.Complete(42);
    // Complete does not resume the waiting sequence itself; that happens in the next frame.
    EXPECT_TRUE(steps.empty());
    Frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"got 42"}));

    // An operation complete before the await costs no frame.
    steps.clear();
    engine::AsyncOperation<int> done;
    done.Complete(7);
    host->StartSequence(AwaitOperation(done, steps));
    EXPECT_EQ(steps, (std::vector<std::string>{"got 7"}));
}

engine::Task Immediate(int& counter) {
    ++counter;
    // This keyword is what makes the function a coroutine, although it never waits.
    co_return;
}

engine::Task ManyImmediate(int& counter, int n) {
    for (int i = 0; i < n; ++i) {
        co_await Immediate(counter);
    }
}

TEST_F(SequenceTest, LongChainOfAwaitsThatFinishAtOnceDoesNotGrowTheStack) {
    int counter = 0;
    // The whole chain ends inside StartSequence, with no frame run. If each finished child resumed
    // its parent by a nested call, 200000 rounds would pile up on the stack.
    host->StartSequence(ManyImmediate(counter, 200000));
    EXPECT_EQ(counter, 200000);
}

class DelayedCallTest : public SequenceTest {};

TEST_F(DelayedCallTest, CancelByNameCancelsEveryPendingCallOfThatName) {
    host->Invoke("Ping", 1.0);
    host->Invoke("Ping", 2.0);
    EXPECT_TRUE(host->IsInvoking("Ping"));
    RunFor(1.1);
    EXPECT_EQ(host->calls, 1);
    host->Invoke("Ping", 0.5);
    // Two calls are pending here, one due at 2.0 s and one at about 1.6 s, and both must go.
    host->CancelInvoke("Ping");
    EXPECT_FALSE(host->IsInvoking("Ping"));
    RunFor(3.0);
    EXPECT_EQ(host->calls, 1);
}

TEST_F(DelayedCallTest, SeveralCallsOfOneNameCoexistAndAZeroDelayRunsNextFrame) {
    host->Invoke("Ping", 0.0);
    host->Invoke("Ping", 0.0);
    EXPECT_EQ(host->calls, 0);
    Frame();
    EXPECT_EQ(host->calls, 2);
}

TEST_F(DelayedCallTest, EndWithTheComponentAndCountGameTime) {
    int pings = 0;
    host->sink = &pings;
    engine().time().SetTimeScale(0.0f);
    host->Invoke("Ping", 0.5);
    // Four times the delay passes in real time, but none in game time, so the call is still
    // pending when the host is destroyed.
    RunFor(2.0);
    EXPECT_EQ(host->calls, 0);
    engine().time().SetTimeScale(1.0f);
    engine().Destroy(host->gameObject());
    RunFor(2.0);
    EXPECT_EQ(pings, 0);
}

TEST_F(DelayedCallTest, FailingCallIsLoggedAndUnknownNameIsAnError) {
    host->Invoke("Fail", 0.1);
    host->Invoke("Ping", 0.2);
    host->Invoke("NoSuchOperation", 0.1);
    RunFor(0.5);
    EXPECT_EQ(host->calls, 1);
    const auto errors = log_.Errors();
    ASSERT_EQ(errors.size(), 2u);
    // The unknown name is reported first although it was asked for last, so its error does not
    // wait behind the failing call.
    EXPECT_NE(errors[0].find("NoSuchOperation"), std::string::npos);
    EXPECT_NE(errors[1].find("delayed failure"), std::string::npos);
}

TEST_F(DelayedCallTest, CallsThatScheduleAgainRunOncePerFrameAndNeverInTheFrameTheyWereMade) {
    // Names too long for a short string, so a reused slot is what keeps them off the heap.
    engine::Scheduler& scheduler = engine().scheduler();
    const int owner = 0;
    std::vector<std::string> runs;
    // The callback refers to itself and to other locals, so no call of it may stay pending once
    // they are gone; CancelAllInvokes at the end sees to that.
    std::function<void()> again = [&] {
        runs.push_back("again");
        scheduler.Invoke(&owner, nullptr, "a call that schedules itself again", 0.0, again);
    };
    std::function<void()> late = [&] { runs.push_back("late"); };
    // The first call cancels a later one and schedules a new one in its place: the new one
    // waits for the next frame even when it takes a slot freed before.
    std::function<void()> swap = [&] {
        runs.push_back("swap");
        scheduler.CancelInvoke(&owner, "a later call that is cancelled");
        scheduler.Invoke(&owner, nullptr, "the call made in its place", 0.0, late);
    };
    scheduler.Invoke(&owner, nullptr, "a call that schedules itself again", 0.0, again);
    // Each run schedules the next with zero delay. Were that served in the same frame, the first
    // frame would never end.
    Frames(3);
    EXPECT_EQ(runs, (std::vector<std::string>{"again", "again", "again"}));
    runs.clear();
    scheduler.Invoke(&owner, nullptr, "a call that swaps another", 0.0, swap);
    scheduler.Invoke(&owner, nullptr, "a later call that is cancelled", 0.0,
                     [&] { runs.push_back("cancelled"); });
    Frame();
    // The "again" left pending by the third frame was scheduled first and runs first. Then "swap"
    // cancels the call behind it before its turn comes.
    EXPECT_EQ(runs, (std::vector<std::string>{"again", "swap"}));
    runs.clear();
    Frame();
    EXPECT_EQ(runs, (std::vector<std::string>{"again", "late"}));
    EXPECT_TRUE(scheduler.IsInvoking(&owner, "a call that schedules itself again"));
    EXPECT_FALSE(scheduler.IsInvoking(&owner, "the call made in its place"));
    scheduler.CancelAllInvokes(&owner);
    runs.clear();
    Frames(2);
    EXPECT_TRUE(runs.empty());
}

}  // namespace
