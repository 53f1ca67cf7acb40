#pragma once

#include <memory>

#include "platform/ReviewApi.h"

namespace platform::sim {

class SimTimers;

/// The store's review flow without a store: a request completes after `requestSeconds` of real
/// time (with NoError and a review information, or with RequestFlowFailed when
/// `requestFails`), a launch ends after `launchSeconds` with NoError; both on the main thread,
/// in a later frame, each logged. Releasing a client drops its pending completions. Main thread
/// only.
class SimReviewApi final : public ReviewApi {
  public:
    struct Timing {
        double requestSeconds = 0.5;
        double launchSeconds = 1.0;
        bool requestFails = false;
    };

    SimReviewApi(SimTimers& timers, const Timing& timing);

    std::shared_ptr<ReviewClient> CreateClient() override;

  private:
    SimTimers& timers_;
    Timing timing_;
};

}  // namespace platform::sim
