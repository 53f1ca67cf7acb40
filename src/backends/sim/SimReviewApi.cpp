/*
 * Plays the review flow on timers instead of in a store. Each client made by `CreateClient` shares
 * the timers and the record file of its `SimReviewApi` and holds its own copy of the timing. A
 * request or a launch writes its call record at once and hands `SimTimers` a callback that holds
 * the client weakly. When that callback runs and the client still exists, it writes the answer
 * record and then calls `onDone`.
 */
#include "backends/sim/SimReviewApi.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/SimRecord.h"
#include "backends/sim/SimTimers.h"
#include "engine/Log.h"

namespace platform::sim {
namespace {

// Carries no data: its type alone marks an information as made here, which `LaunchReviewFlow`
// tests by a cast.
class SimReviewInfo final : public ReviewInfo {};

// Must be owned by a `shared_ptr`, as `CreateClient` arranges, because `weak_from_this` yields an
// empty pointer otherwise and every completion would be dropped.
class SimReviewClient final : public ReviewClient,
                              public std::enable_shared_from_this<SimReviewClient> {
  public:
    SimReviewClient(SimTimers& timers, JsonLinesFile& file, const SimReviewApi::Timing& timing,
                    int number)
        : timers_(timers), file_(file), timing_(timing), number_(number) {}

    void RequestReviewFlow(
        std::function<void(ReviewErrorCode, std::shared_ptr<ReviewInfo>)> onDone) override {
        engine::Log::Info("SimReviewApi: review flow requested");
        Write(Record("RequestReviewFlow"));
        const bool fails = timing_.requestFails;
        timers_.After(timing_.requestSeconds,
                      [weak = weak_from_this(), fails, done = std::move(onDone)] {
                          // A released client's operations are cancelled.
                          const std::shared_ptr<SimReviewClient> self = weak.lock();
                          // From here `self` keeps the client alive to the end of the callback,
                          // even if `done` releases the last outside reference.
                          if (!self) {
                              return;
                          }
                          const ReviewErrorCode code =
                              fails ? ReviewErrorCode::RequestFlowFailed : ReviewErrorCode::NoError;
                          engine::Log::Info(std::string("SimReviewApi: request completed with ") +
                                            ToString(code));
                          // The answer is recorded before `done` runs, so a launch made inside
                          // `done` is recorded after the answer that led to it.
                          self->WriteAnswer("RequestReviewFlowAnswer", code);
                          done(code, fails ? nullptr : std::make_shared<SimReviewInfo>());
                      });
    }

    void LaunchReviewFlow(std::shared_ptr<ReviewInfo> info,
                          std::function<void(ReviewErrorCode)> onDone) override {
        engine::Log::Info("SimReviewApi: review flow launched");
        // The verdict is taken at the call, and `info` itself is not kept for the timer. A null
        // `info` casts to null and so counts as invalid. An information obtained through another
        // client of this simulator passes, since only the type is compared.
        const bool valid = dynamic_cast<const SimReviewInfo*>(info.get()) != nullptr;
        engine::serial::Json record = Record("LaunchReviewFlow");
        record["infoValid"] = valid;
        Write(record);
        timers_.After(timing_.launchSeconds,
                      [weak = weak_from_this(), valid, done = std::move(onDone)] {
                          const std::shared_ptr<SimReviewClient> self = weak.lock();
                          if (!self) {
                              return;
                          }
                          const ReviewErrorCode code =
                              valid ? ReviewErrorCode::NoError : ReviewErrorCode::InvalidReviewInfo;
                          engine::Log::Info(std::string("SimReviewApi: review flow ended with ") +
                                            ToString(code));
                          self->WriteAnswer("LaunchReviewFlowAnswer", code);
                          done(code);
                      });
    }

    engine::serial::Json Record(const char* call) const {
        engine::serial::Json record = SimRecord::Call(timers_.engine(), "ReviewApi", call);
        record["client"] = number_;
        return record;
    }
    void Write(const engine::serial::Json& record) { file_.Append(record); }

  private:
    void WriteAnswer(const char* call, ReviewErrorCode code) {
        engine::serial::Json record = Record(call);
        record["result"] = ToString(code);
        Write(record);
    }

    SimTimers& timers_;
    JsonLinesFile& file_;
    SimReviewApi::Timing timing_;
    int number_;
};

}  // namespace

SimReviewApi::SimReviewApi(SimTimers& timers, JsonLinesFile& file, const Timing& timing)
    : timers_(timers), file_(file), timing_(timing) {}

std::shared_ptr<ReviewClient> SimReviewApi::CreateClient() {
    // The count only goes up, so the number of a released client is not given out again: after
    // clients 1 and 2, the next is 3 even if both are gone.
    auto client = std::make_shared<SimReviewClient>(timers_, file_, timing_, ++clients_);
    client->Write(client->Record("CreateClient"));
    return client;
}

}  // namespace platform::sim
