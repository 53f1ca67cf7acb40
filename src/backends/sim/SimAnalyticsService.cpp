/*
 * Stands in for an analytics backend by turning each call into a JSON record, which goes to the
 * record file and to the debug log. Calls build their record with Record, add their own members
 * and hand it to Write. The dependency check is the one call with a delayed result: it is recorded
 * at once, and a timer later records the answer and passes it on. Logged events also reach the
 * optional listener, after their record is written.
 */
#include "backends/sim/SimAnalyticsService.h"

#include <utility>

#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/SimRecord.h"
#include "backends/sim/SimTimers.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/serialization/JsonRecord.h"

namespace platform::sim {

SimAnalyticsService::SimAnalyticsService(SimTimers& timers, JsonLinesFile& file,
                                         const SimSettings& settings, std::vector<Fault> faults,
                                         std::uint64_t seed)
    : timers_(timers), file_(file), settings_(settings), dice_(std::move(faults), seed) {}

engine::serial::Json SimAnalyticsService::Record(const char* call) const {
    return SimRecord::Call(timers_.engine(), "AnalyticsService", call);
}

void SimAnalyticsService::Write(const engine::serial::Json& record) {
    file_.Append(record);
    engine::Log::Debug("SimAnalyticsService: " + engine::serial::DumpJson(record));
}

void SimAnalyticsService::SetConsent(const std::vector<ConsentEntry>& consent) {
    engine::serial::Json record = Record("SetConsent");
    engine::serial::Json entries = engine::serial::Json::array();
    for (const ConsentEntry& entry : consent) {
        entries.push_back({{"type", ToString(entry.type)}, {"status", ToString(entry.status)}});
    }
    record["consent"] = std::move(entries);
    Write(record);
}

void SimAnalyticsService::CheckAndFixDependencies(std::function<void(DependencyStatus)> onDone) {
    DependencyStatus answer = settings_.dependencyAnswer;
    // The fault is rolled when the check is requested, not when it is answered, so the answer is
    // settled before the timer starts.
    if (const Fault* fault = dice_.Roll(FaultTarget::Analytics, FaultKind::DependencyFails)) {
        Write(SimRecord::Fault(timers_.engine(), "AnalyticsService", ToString(*fault),
                               dice_.Occasion(*fault)));
        answer = fault->status;
    }
    Write(Record("CheckAndFixDependencies"));
    // The callback holds a bare this, so the service must still exist when the timer fires. The
    // answer's record is built inside it and therefore carries the frame of the answer, not that
    // of the request.
    timers_.After(settings_.dependencyCheckSeconds, [this, answer, done = std::move(onDone)] {
        engine::serial::Json record = Record("DependencyCheckAnswer");
        record["status"] = ToString(answer);
        Write(record);
        // An empty callback is allowed; the answer is then just recorded.
        if (done) {
            done(answer);
        }
    });
}

void SimAnalyticsService::SetCrashReportCollectionEnabled(bool enabled) {
    engine::serial::Json record = Record("SetCrashReportCollectionEnabled");
    record["enabled"] = enabled;
    Write(record);
}

void SimAnalyticsService::ObtainDefaultAppInstance() {
    Write(Record("ObtainDefaultAppInstance"));
}

// The record has no "parameters" member here, whereas the other overload writes an empty array
// when given an empty list.
void SimAnalyticsService::LogEvent(const std::string& name) {
    engine::serial::Json record = Record("LogEvent");
    record["name"] = name;
    Write(record);
    if (listener_) {
        listener_(name, {});
    }
}

void SimAnalyticsService::LogEvent(const std::string& name,
                                   const std::vector<AnalyticsParameter>& parameters) {
    engine::serial::Json record = Record("LogEvent");
    record["name"] = name;
    // Starting from an explicit array makes an empty parameter list appear as [] rather than null.
    engine::serial::Json list = engine::serial::Json::array();
    for (const AnalyticsParameter& parameter : parameters) {
        engine::serial::Json entry = {{"name", parameter.name}};
        if (const auto* text = std::get_if<std::string>(&parameter.value)) {
            entry["type"] = "string";
            entry["value"] = *text;
        } else if (const auto* number = std::get_if<double>(&parameter.value)) {
            entry["type"] = "double";
            // JSON has no infinities or NaN; such a value is written as null.
            entry["value"] = *number;
        } else {
            // Whatever is neither string nor double must be a 64-bit integer; std::get would throw
            // for a further alternative added to the variant, so a new type needs its own branch
            // above.
            entry["type"] = "int";
            entry["value"] = std::get<std::int64_t>(parameter.value);
        }
        list.push_back(std::move(entry));
    }
    record["parameters"] = std::move(list);
    Write(record);
    if (listener_) {
        listener_(name, parameters);
    }
}

}  // namespace platform::sim
