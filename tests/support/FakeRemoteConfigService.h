#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/RemoteConfigService.h"
#include "support/CallRecorder.h"

namespace fakes {

/// Continuations that the fake "posts to the main thread": they wait here until the test runs
/// them with FakeRemoteConfigService::RunPosted.
using PostedQueue = std::deque<std::function<void()>>;

/// A fetch task that ends when the test says so.
class FakeFetchTask final : public platform::FetchTask,
                            public std::enable_shared_from_this<FakeFetchTask> {
  public:
    explicit FakeFetchTask(std::shared_ptr<PostedQueue> posted) : posted_(std::move(posted)) {}

    platform::RemoteTaskStatus Status() const override { return status_; }

    void ContinueOnMainThread(std::function<void(const FetchTask&)> continuation) override {
        if (status_ == platform::RemoteTaskStatus::Running) {
            continuations_.push_back(std::move(continuation));
            return;
        }
        // Already ended: never inside this call, as the interface promises.
        posted_->push_back(
            [self = shared_from_this(), keep = std::move(continuation)] { keep(*self); });
    }

    /// Ends the task and runs the continuations attached so far, in order, synchronously.
    void End(platform::RemoteTaskStatus status) {
        if (status == platform::RemoteTaskStatus::Running) {
            throw std::logic_error("FakeFetchTask: a task ends as Completed, Faulted or Canceled");
        }
        if (status_ != platform::RemoteTaskStatus::Running) {
            throw std::logic_error("FakeFetchTask: this task has already ended");
        }
        status_ = status;
        auto continuations = std::move(continuations_);
        continuations_.clear();
        for (auto& continuation : continuations) {
            continuation(*this);
        }
    }

    int ContinuationCount() const { return static_cast<int>(continuations_.size()); }

  private:
    std::shared_ptr<PostedQueue> posted_;
    platform::RemoteTaskStatus status_ = platform::RemoteTaskStatus::Running;
    std::vector<std::function<void(const FetchTask&)>> continuations_;
};

/// A remote-configuration service that does only what the test says. Every call is recorded in
/// `calls`; Info and AllValues answer what the test set; fetches and activations stay pending
/// until the test completes them, in the order they were started.
class FakeRemoteConfigService final : public platform::RemoteConfigService {
  public:
    /// Mutable: the queries Info and AllValues are recorded too (and may be made to throw).
    mutable CallRecorder calls;

    // --- Scripting -------------------------------------------------------------------------

    void SetInfo(const platform::FetchInfo& info) { info_ = info; }
    /// The values AllValues answers, in this order.
    void SetValues(const std::vector<std::pair<std::string, std::string>>& values) {
        values_.clear();
        for (const auto& [key, text] : values) {
            values_.emplace_back(key, platform::RemoteValue(text));
        }
    }

    /// Ends the oldest running fetch with `status` and runs its continuations synchronously.
    /// Set the info the continuation will read before.
    void CompleteFetch(platform::RemoteTaskStatus status = platform::RemoteTaskStatus::Completed) {
        if (runningFetches_.empty()) {
            throw std::logic_error(
                "FakeRemoteConfigService: no fetch is running; the code under test has not "
                "called FetchAsync yet");
        }
        std::shared_ptr<FakeFetchTask> task = runningFetches_.front();
        runningFetches_.pop_front();
        task->End(status);
    }

    /// Completes the oldest pending activation, synchronously.
    void CompleteActivation(bool activated = true) {
        if (pendingActivations_.empty()) {
            throw std::logic_error(
                "FakeRemoteConfigService: no activation is pending; the code under test has "
                "not called ActivateAsync yet");
        }
        auto onDone = std::move(pendingActivations_.front());
        pendingActivations_.pop_front();
        onDone(activated);
    }

    /// Runs the continuations that were attached to tasks already ended, in order.
    void RunPosted() {
        while (!posted_->empty()) {
            auto next = std::move(posted_->front());
            posted_->pop_front();
            next();
        }
    }

    // --- Inspection ------------------------------------------------------------------------

    int RunningFetches() const { return static_cast<int>(runningFetches_.size()); }
    int PendingActivations() const { return static_cast<int>(pendingActivations_.size()); }
    int PostedCount() const { return static_cast<int>(posted_->size()); }
    /// The task of the last FetchAsync, or null before any.
    std::shared_ptr<FakeFetchTask> LastFetch() const { return lastFetch_; }

    // --- platform::RemoteConfigService -----------------------------------------------------

    std::shared_ptr<platform::FetchTask> FetchAsync(std::chrono::seconds cacheExpiration) override {
        calls.Record("FetchAsync", cacheExpiration.count());
        lastFetch_ = std::make_shared<FakeFetchTask>(posted_);
        runningFetches_.push_back(lastFetch_);
        return lastFetch_;
    }
    platform::FetchInfo Info() const override {
        calls.Record("Info");
        return info_;
    }
    void ActivateAsync(std::function<void(bool activated)> onDone) override {
        calls.Record("ActivateAsync");
        pendingActivations_.push_back(std::move(onDone));
    }
    platform::RemoteValueList AllValues() const override {
        calls.Record("AllValues");
        return values_;
    }

  private:
    std::shared_ptr<PostedQueue> posted_ = std::make_shared<PostedQueue>();
    std::deque<std::shared_ptr<FakeFetchTask>> runningFetches_;
    std::shared_ptr<FakeFetchTask> lastFetch_;
    std::deque<std::function<void(bool)>> pendingActivations_;
    platform::FetchInfo info_;
    platform::RemoteValueList values_;
};

}  // namespace fakes
