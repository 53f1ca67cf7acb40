/*
 * Plays the store's review flow with timers: a client logs a request or a launch at once and
 * reports its result when the timer fires. The caller owns the client and the timers hold it only
 * weakly, so releasing it silences both callbacks. The review information handed out by a request
 * is what a later launch checks.
 */
#include "platform/sim/SimReviewApi.h"

#include <utility>

#include "engine/Log.h"
#include "platform/sim/SimTimers.h"

namespace platform::sim {
namespace {

// Carries no data; LaunchReviewFlow recognises valid information by this type alone.
class SimReviewInfo final : public ReviewInfo {};

// Must be owned by a shared_ptr: otherwise weak_from_this is empty, the callbacks find it expired
// and onDone is never called.
class SimReviewClient final : public ReviewClient,
                              public std::enable_shared_from_this<SimReviewClient> {
  public:
    SimReviewClient(SimTimers& timers, const SimReviewApi::Timing& timing)
        : timers_(timers), timing_(timing) {}

    void RequestReviewFlow(
        std::function<void(ReviewErrorCode, std::shared_ptr<ReviewInfo>)> onDone) override {
        engine::Log::Info("SimReviewApi: review flow requested");
        // Copied, so the callback reads nothing from the client it holds weakly.
        const bool fails = timing_.requestFails;
        timers_.After(timing_.requestSeconds,
                      [weak = weak_from_this(), fails, done = std::move(onDone)] {
                          // A released client's operations are cancelled.
                          if (weak.expired()) {
                              return;
                          }
                          const ReviewErrorCode code =
                              fails ? ReviewErrorCode::RequestFlowFailed : ReviewErrorCode::NoError;
                          engine::Log::Info(std::string("SimReviewApi: request completed with ") +
                                            ToString(code));
                          done(code, fails ? nullptr : std::make_shared<SimReviewInfo>());
                      });
    }

    void LaunchReviewFlow(std::shared_ptr<ReviewInfo> info,
                          std::function<void(ReviewErrorCode)> onDone) override {
        engine::Log::Info("SimReviewApi: review flow launched");
        // Tested now, so the callback need not keep info. Null or another ReviewInfo type gives
        // InvalidReviewInfo; requestFails plays no part here.
        const bool valid = dynamic_cast<const SimReviewInfo*>(info.get()) != nullptr;
        timers_.After(timing_.launchSeconds,
                      [weak = weak_from_this(), valid, done = std::move(onDone)] {
                          if (weak.expired()) {
                              return;
                          }
                          const ReviewErrorCode code =
                              valid ? ReviewErrorCode::NoError : ReviewErrorCode::InvalidReviewInfo;
                          engine::Log::Info(std::string("SimReviewApi: review flow ended with ") +
                                            ToString(code));
                          done(code);
                      });
    }

  private:
    SimTimers& timers_;
    SimReviewApi::Timing timing_;
};

}  // namespace

SimReviewApi::SimReviewApi(SimTimers& timers, const Timing& timing)
    : timers_(timers), timing_(timing) {}

std::shared_ptr<ReviewClient> SimReviewApi::CreateClient() {
    // The client copies the timing but refers to the timers, which must outlive it.
    return std::make_shared<SimReviewClient>(timers_, timing_);
}

}  // namespace platform::sim
