#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/AnalyticsService.h"
#include "support/CallRecorder.h"

namespace fakes {

/// An analytics backend that does only what the test says. Every call is recorded in `calls`;
/// events land in Events() with their parameters as sent; a dependency check stays pending
/// until the test completes it.
class FakeAnalyticsService final : public platform::AnalyticsService {
  public:
    struct LoggedEvent {
        std::string name;
        std::vector<platform::AnalyticsParameter> parameters;
        /// False for LogEvent(name), true for LogEvent(name, parameters) even with none.
        bool withParameters = false;
    };

    CallRecorder calls;

    // --- Scripting -------------------------------------------------------------------------

    /// Completes the oldest pending dependency check with `status`, synchronously.
    void CompleteDependencyCheck(platform::DependencyStatus status) {
        if (pendingChecks_.empty()) {
            throw std::logic_error(
                "FakeAnalyticsService: no dependency check is pending; the code under test "
                "has not called CheckAndFixDependencies yet");
        }
        auto onDone = std::move(pendingChecks_.front());
        pendingChecks_.pop_front();
        onDone(status);
    }

    // --- Inspection ------------------------------------------------------------------------

    int PendingDependencyChecks() const { return static_cast<int>(pendingChecks_.size()); }
    const std::vector<LoggedEvent>& Events() const { return events_; }
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const LoggedEvent& event : events_) {
            names.push_back(event.name);
        }
        return names;
    }
    /// The last consent setting, or empty before any.
    const std::vector<platform::ConsentEntry>& Consent() const { return consent_; }
    /// The last crash-report switch; false before any call.
    bool CrashReportCollectionEnabled() const { return crashReports_; }
    bool DefaultAppObtained() const { return defaultApp_; }

    // --- platform::AnalyticsService --------------------------------------------------------

    void SetConsent(const std::vector<platform::ConsentEntry>& consent) override {
        std::vector<std::string> args;
        args.reserve(consent.size());
        for (const platform::ConsentEntry& entry : consent) {
            args.push_back(FormatArg(entry.type) + "=" + FormatArg(entry.status));
        }
        calls.RecordArgs("SetConsent", std::move(args));
        consent_ = consent;
    }
    void CheckAndFixDependencies(std::function<void(platform::DependencyStatus)> onDone) override {
        calls.Record("CheckAndFixDependencies");
        pendingChecks_.push_back(std::move(onDone));
    }
    void SetCrashReportCollectionEnabled(bool enabled) override {
        calls.Record("SetCrashReportCollectionEnabled", enabled);
        crashReports_ = enabled;
    }
    void ObtainDefaultAppInstance() override {
        calls.Record("ObtainDefaultAppInstance");
        defaultApp_ = true;
    }
    void LogEvent(const std::string& name) override {
        calls.Record("LogEvent", name);
        events_.push_back(LoggedEvent{name, {}, false});
    }
    void LogEvent(const std::string& name,
                  const std::vector<platform::AnalyticsParameter>& parameters) override {
        std::vector<std::string> args{name};
        for (const platform::AnalyticsParameter& parameter : parameters) {
            args.push_back(parameter.name + "=" + FormatValue(parameter.value));
        }
        calls.RecordArgs("LogEvent", std::move(args));
        events_.push_back(LoggedEvent{name, parameters, true});
    }

    /// "text", 0.5 or 7i: the type of a value shows in its text.
    static std::string FormatValue(const platform::AnalyticsValue& value) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            return "\"" + *text + "\"";
        }
        if (const auto* number = std::get_if<double>(&value)) {
            return FormatArg(*number);
        }
        return FormatArg(std::get<std::int64_t>(value)) + "i";
    }

  private:
    std::deque<std::function<void(platform::DependencyStatus)>> pendingChecks_;
    std::vector<LoggedEvent> events_;
    std::vector<platform::ConsentEntry> consent_;
    bool crashReports_ = false;
    bool defaultApp_ = false;
};

}  // namespace fakes
