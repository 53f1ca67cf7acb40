#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/ReviewApi.h"
#include "support/CallRecorder.h"

namespace fakes {

/// Review information handed out by FakeReviewApi, numbered 1, 2, ... in the order issued.
class FakeReviewInfo final : public platform::ReviewInfo {
  public:
    explicit FakeReviewInfo(int serial) : serial_(serial) {}
    int Serial() const { return serial_; }

  private:
    int serial_;
};

/// The store's review flow, driven by the test. Every call of the API and of its clients is
/// recorded in one ordered `calls` ("CreateClient()", "RequestReviewFlow()",
/// "LaunchReviewFlow(info#1)"). Requests and launches stay pending until the test completes
/// them, oldest first; a pending operation of a client that has been released is dropped
/// without its completion, as the interface promises.
/// NOTE: the clients refer to the API: the API outlives them in a test.
class FakeReviewApi final : public platform::ReviewApi {
  public:
    CallRecorder calls;

    // --- Scripting -------------------------------------------------------------------------

    /// Completes the oldest pending request of a live client: with NoError it hands over a
    /// new FakeReviewInfo, with another code a null information.
    void CompleteRequest(platform::ReviewErrorCode code = platform::ReviewErrorCode::NoError) {
        Pending<RequestDone> next = TakeOldest(requests_, "request");
        std::shared_ptr<platform::ReviewInfo> info;
        if (code == platform::ReviewErrorCode::NoError) {
            info = std::make_shared<FakeReviewInfo>(++issued_);
        }
        next.onDone(code, std::move(info));
    }

    /// Completes the oldest pending launch of a live client.
    void CompleteLaunch(platform::ReviewErrorCode code = platform::ReviewErrorCode::NoError) {
        Pending<LaunchDone> next = TakeOldest(launches_, "launch");
        next.onDone(code);
    }

    // --- Inspection ------------------------------------------------------------------------

    /// Pending requests of clients that are still held.
    int PendingRequests() const { return CountLive(requests_); }
    int PendingLaunches() const { return CountLive(launches_); }

    // --- platform::ReviewApi ---------------------------------------------------------------

    std::shared_ptr<platform::ReviewClient> CreateClient() override;

  private:
    friend class FakeReviewClient;

    using RequestDone =
        std::function<void(platform::ReviewErrorCode, std::shared_ptr<platform::ReviewInfo>)>;
    using LaunchDone = std::function<void(platform::ReviewErrorCode)>;

    template <class Done>
    struct Pending {
        std::weak_ptr<const void> client;
        Done onDone;
    };

    template <class Done>
    static int CountLive(const std::deque<Pending<Done>>& queue) {
        int n = 0;
        for (const Pending<Done>& pending : queue) {
            n += pending.client.expired() ? 0 : 1;
        }
        return n;
    }

    template <class Done>
    static Pending<Done> TakeOldest(std::deque<Pending<Done>>& queue, const char* what) {
        while (!queue.empty() && queue.front().client.expired()) {
            queue.pop_front();
        }
        if (queue.empty()) {
            throw std::logic_error(std::string("FakeReviewApi: no ") + what +
                                   " is pending on a live client; the code under test has "
                                   "not started one, or has released its client");
        }
        Pending<Done> next = std::move(queue.front());
        queue.pop_front();
        return next;
    }

    std::deque<Pending<RequestDone>> requests_;
    std::deque<Pending<LaunchDone>> launches_;
    int issued_ = 0;
};

class FakeReviewClient final : public platform::ReviewClient,
                               public std::enable_shared_from_this<FakeReviewClient> {
  public:
    explicit FakeReviewClient(FakeReviewApi& api) : api_(api) {}

    void RequestReviewFlow(FakeReviewApi::RequestDone onDone) override {
        api_.calls.Record("RequestReviewFlow");
        api_.requests_.push_back({weak_from_this(), std::move(onDone)});
    }

    void LaunchReviewFlow(std::shared_ptr<platform::ReviewInfo> info,
                          FakeReviewApi::LaunchDone onDone) override {
        const auto* fake = dynamic_cast<const FakeReviewInfo*>(info.get());
        api_.calls.Record("LaunchReviewFlow", fake ? "info#" + std::to_string(fake->Serial())
                                                   : std::string(info ? "foreign info" : "none"));
        api_.launches_.push_back({weak_from_this(), std::move(onDone)});
    }

  private:
    FakeReviewApi& api_;
};

inline std::shared_ptr<platform::ReviewClient> FakeReviewApi::CreateClient() {
    calls.Record("CreateClient");
    return std::make_shared<FakeReviewClient>(*this);
}

}  // namespace fakes
