#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/DateTime.h"

// The remote-configuration backend SDK, used through its default instance: fetch values from
// the backend, activate them, read the fetch information and every current value.
//
// Threads: called on the main thread. The fetch and the activation run inside the service; the
// fetch task's continuations and the activation's completion are posted to the main thread and
// never run inside the call that attached them.
//
// Failures: any operation may throw a std::exception; the callers catch it and log its text.
// What it does not do: it registers no defaults (the game keeps its defaults itself), never
// refetches or retries by itself, and persists nothing for the caller.

namespace platform {

/// Where a fetch task stands.
enum class RemoteTaskStatus { Running, Completed, Faulted, Canceled };

/// The outcome of the last fetch.
enum class LastFetchStatus { Success, Failure, Pending };
/// Why the last fetch failed; meaningful when the status is Failure.
enum class FetchFailureReason { Invalid, Throttled, Error };

const char* ToString(RemoteTaskStatus status);
const char* ToString(LastFetchStatus status);
const char* ToString(FetchFailureReason reason);

struct FetchInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    /// Local time until which the backend refuses fetches (when the reason is Throttled).
    engine::DateTime throttledEndTime;
    /// Local time of the last successful fetch.
    engine::DateTime fetchTime;
    friend bool operator==(const FetchInfo&, const FetchInfo&) = default;
};

/// A conversion of a remote value that its text does not allow.
class RemoteValueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// One remote value: the backend's text, readable as a string, a double and a boolean.
class RemoteValue {
  public:
    RemoteValue() = default;
    explicit RemoteValue(std::string text) : text_(std::move(text)) {}

    /// The text unchanged.
    const std::string& StringValue() const { return text_; }
    /// The text as a finite decimal number ("7.9", "-2.5", "1e3"; blanks around it are
    /// allowed). Throws RemoteValueError for any other text, including "nan", "inf" and
    /// numbers outside the range of a double. NOTE: the result may exceed the range of an
    /// int: range-check before converting.
    double DoubleValue() const;
    /// "true" or "1" gives true, "false" or "0" gives false (letter case and blanks around
    /// it ignored). Throws RemoteValueError for any other text, the empty text included.
    bool BooleanValue() const;

    friend bool operator==(const RemoteValue&, const RemoteValue&) = default;

  private:
    std::string text_;
};

/// Every current value, in the order in which the service enumerates its keys. The order is
/// the service's, not sorted; callers dispatch in this order.
using RemoteValueList = std::vector<std::pair<std::string, RemoteValue>>;

/// A running fetch.
class FetchTask {
  public:
    virtual ~FetchTask() = default;

    virtual RemoteTaskStatus Status() const = 0;

    /// Runs `continuation` once, on the main thread, after the task has ended, given this
    /// task. Several continuations run in the order attached. A continuation attached after
    /// the end still runs later, never inside this call. The task keeps the continuation
    /// alive until it has run.
    virtual void ContinueOnMainThread(std::function<void(const FetchTask&)> continuation) = 0;
};

class RemoteConfigService {
  public:
    virtual ~RemoteConfigService() = default;

    /// Starts a fetch; cached values younger than `cacheExpiration` may answer it (zero asks
    /// the backend every time). Never returns null; throws when the fetch cannot start.
    virtual std::shared_ptr<FetchTask> FetchAsync(std::chrono::seconds cacheExpiration) = 0;

    /// The information of the last fetch, as of now.
    virtual FetchInfo Info() const = 0;

    /// Activates the fetched values. `onDone` runs once, later, on the main thread, with true
    /// when activation changed the current values.
    virtual void ActivateAsync(std::function<void(bool activated)> onDone) = 0;

    /// Every current value. Values of a fetch that is not yet activated may or may not be
    /// among them; that is the service's choice.
    virtual RemoteValueList AllValues() const = 0;
};

}  // namespace platform
