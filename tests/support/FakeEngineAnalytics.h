/*
 * Keeps each custom event twice: its name in the ordered call record, and its name with a copy of
 * its data in the event list. The result set by the test is only returned, so an event answered
 * with a failure is still listed.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/EngineAnalytics.h"
#include "support/CallRecorder.h"

namespace fakes {

/// The engine's analytics, recording what is sent and answering the result the test chose
/// (Ok at first).
class FakeEngineAnalytics final : public platform::EngineAnalytics {
  public:
    struct SentEvent {
        std::string name;
        std::map<std::string, platform::EngineEventValue> data;
    };

    CallRecorder calls;

    void SetResult(platform::EngineAnalyticsResult result) { result_ = result; }
    const std::vector<SentEvent>& Events() const { return events_; }

    platform::EngineAnalyticsResult CustomEvent(
        const std::string& name,
        const std::map<std::string, platform::EngineEventValue>& data) override {
        // The data is left out of the recorded line; tests that check it read Events().
        calls.Record("CustomEvent", name);
        events_.push_back(SentEvent{name, data});
        return result_;
    }

  private:
    platform::EngineAnalyticsResult result_ = platform::EngineAnalyticsResult::Ok;
    std::vector<SentEvent> events_;
};

}  // namespace fakes
