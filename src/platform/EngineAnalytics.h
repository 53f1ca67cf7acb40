#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

// The engine's own analytics: one custom event with a name and a flat dictionary of values.
//
// Threads: called on the main thread; it has no callbacks.
//
// What it does not do: it never throws (a failure is its result), never retries, and keeps no
// order among the dictionary's entries (they are sent sorted by key).

namespace platform {

/// The outcome of a send.
enum class EngineAnalyticsResult {
    Ok,
    NotInitialized,
    Disabled,
    TooManyParameters,
    TooLarge,
    RateLimited,
    InvalidData,
};

const char* ToString(EngineAnalyticsResult result);

using EngineEventValue = std::variant<std::string, double, std::int64_t, bool>;

class EngineAnalytics {
  public:
    virtual ~EngineAnalytics() = default;

    /// Sends the event `name` with `data`; the result says whether it was accepted.
    virtual EngineAnalyticsResult CustomEvent(
        const std::string& name, const std::map<std::string, EngineEventValue>& data) = 0;
};

}  // namespace platform
