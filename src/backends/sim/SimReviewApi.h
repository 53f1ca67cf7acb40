#pragma once

#include <memory>

#include "platform/ReviewApi.h"

namespace platform::sim {

class JsonLinesFile;
class SimTimers;

/// The store's review flow without a store: a request completes after `requestSeconds` of real
/// time (with NoError and a review information, or with RequestFlowFailed when
/// `requestFails`), a launch ends after `launchSeconds` with NoError (InvalidReviewInfo for an
/// information this simulator did not hand out); both on the main thread, in a later frame,
/// each logged. Releasing a client drops its pending completions. Every call and answer is
/// recorded in the record file (SimRecord), with the number of the client (1 for the first
/// made in the run):
///
///   {"frame":5,"service":"ReviewApi","call":"CreateClient","client":1}
///   {"frame":5,"service":"ReviewApi","call":"RequestReviewFlow","client":1}
///   {"frame":36,"service":"ReviewApi","call":"RequestReviewFlowAnswer","client":1,"result":"NoError"}
///   {"frame":36,"service":"ReviewApi","call":"LaunchReviewFlow","client":1,"infoValid":true}
///   {"frame":97,"service":"ReviewApi","call":"LaunchReviewFlowAnswer","client":1,"result":"NoError"}
///
/// An answer dropped with its released client is not recorded. Main thread only; the timers
/// and the file outlive it and its clients.
class SimReviewApi final : public ReviewApi {
  public:
    struct Timing {
        double requestSeconds = 0.5;
        double launchSeconds = 1.0;
        bool requestFails = false;
    };

    SimReviewApi(SimTimers& timers, JsonLinesFile& file, const Timing& timing);

    std::shared_ptr<ReviewClient> CreateClient() override;

  private:
    SimTimers& timers_;
    JsonLinesFile& file_;
    Timing timing_;
    int clients_ = 0;
};

}  // namespace platform::sim
