#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

// The analytics backend SDK: consent, crash-report switch, start-up dependency check and event
// logging by name, with or without parameters.
//
// Threads: called on the main thread. The dependency check's completion is delivered on the
// main thread (the backend posts it there), never inside CheckAndFixDependencies.
//
// Failures: any operation may throw a std::exception when the backend fails; the callers catch
// it and log its text. What it does not do: it does not gate events on the dependency check
// (the analytics manager does), it keeps no event queue for the caller, and it never retries.

namespace platform {

/// The consent types of the backend's consent mode.
enum class ConsentType { AdUserData, AnalyticsStorage, AdPersonalization, AdStorage };
enum class ConsentStatus { Granted, Denied };

struct ConsentEntry {
    ConsentType type = ConsentType::AdUserData;
    ConsentStatus status = ConsentStatus::Denied;
    friend bool operator==(const ConsentEntry&, const ConsentEntry&) = default;
};

/// The result of the dependency check: Available, or why the backend cannot run.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailableUpdateRequired,
    UnavailableOther,
};

const char* ToString(ConsentType type);
const char* ToString(ConsentStatus status);
const char* ToString(DependencyStatus status);

/// A parameter value; the type reaches the backend as sent (a double stays a number).
using AnalyticsValue = std::variant<std::string, double, std::int64_t>;

struct AnalyticsParameter {
    std::string name;
    AnalyticsValue value;
    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;

    /// Replaces the consent setting; the entries apply in the order given.
    virtual void SetConsent(const std::vector<ConsentEntry>& consent) = 0;

    /// Checks the backend's dependencies and fixes what it can. `onDone` runs once, later, on
    /// the main thread, with the resulting status.
    virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> onDone) = 0;

    /// Switches crash-report collection on or off.
    virtual void SetCrashReportCollectionEnabled(bool enabled) = 0;

    /// Obtains the backend's default app instance, creating it on the first call. Events sent
    /// before it exists may be lost.
    virtual void ObtainDefaultAppInstance() = 0;

    /// Logs an event with no parameters. Names are sent unchanged.
    virtual void LogEvent(const std::string& name) = 0;
    /// Logs an event with parameters; their order is kept as given.
    virtual void LogEvent(const std::string& name,
                          const std::vector<AnalyticsParameter>& parameters) = 0;
};

}  // namespace platform
