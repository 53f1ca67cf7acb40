#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backends/sim/Faults.h"
#include "backends/sim/RemoteConfigFile.h"
#include "platform/DeviceInfo.h"
#include "platform/RemoteConfigService.h"

namespace platform::sim {

class JsonLinesFile;
class SimTimers;

/// The remote-configuration backend of the desktop and the headless runner: a local
/// remote-configuration file (RemoteConfigFile) stands in for the backend.
///
/// - At construction the file is read once, on the calling thread, for its "_settings": they
///   fix how every fetch of the run answers. What is wrong with the file is logged then (an
///   error for contents that cannot be read, which make every fetch fail with reason Error, a
///   warning for each value replaced or left out), each message once in the run.
/// - FetchAsync reads and parses the file again on a worker thread, as a request to the
///   backend, and answers after `latencySeconds` of the run's clock (SimTimers): in the first
///   frame at which the latency has passed, on the main thread, it takes the worker's result
///   (waiting for the worker there if it is not done yet, at most kWorkerWaitSeconds of real
///   time, after which the fetch fails with reason Error), sets the fetch information and ends
///   the task: Success gives the task Completed and keeps the values as fetched; Failure gives
///   it Faulted, with the reason (and for Throttled the end time, `throttleSeconds` after the
///   answer); Pending leaves the task running for ever, or, with `pendingAnswers`, ends it
///   Completed while the information still says Pending. A file that cannot be read or parsed
///   at the fetch fails it with reason Error. The same seed and settings give the same frames
///   on the virtual clock, however fast the worker is.
/// - Continuations run in the order attached, on the main thread; one attached after the end
///   runs in the next frame, never inside ContinueOnMainThread.
/// - ActivateAsync makes the values of the last successful fetch current at once (AllValues
///   answers them from then on) and answers after `activationSeconds`, in a later frame: true
///   when it changed the current values, false when there was nothing new to activate.
/// - The backend is reached through the device's connection: a fetch asked for while the device
///   it was given reports no reachability, or answered while it does, fails with reason Error
///   after `latencySeconds`, whatever the file and its settings say (Pending included);
///   fetches succeed again once the device is back online.
/// - Faults of the remote target (docs/faults.md) act on the fetches they pick, over what the
///   settings say: failure (reason), throttle (seconds), pending (never answered) and
///   unreadable (the document arrives cut short and fails the fetch with reason Error, its
///   parse error in the answer's "error"). Each that acts is a fault record at the fetch.
///   None acts on a fetch asked for offline.
/// - Nothing is kept between runs: every run starts without current values.
///
/// Every call and answer is recorded in the record file (SimRecord), fetches numbered from 1:
///
///   {"frame":40,"service":"RemoteConfigService","call":"FetchAsync","fetch":1,"cacheExpirationSeconds":0}
///   {"frame":40,"service":"RemoteConfigService","call":"ContinueOnMainThread","fetch":1,"taskStatus":"Running"}
///   {"frame":70,"service":"RemoteConfigService","call":"FetchAnswer","fetch":1,"taskStatus":"Completed","lastFetchStatus":"Success","fetchTime":"12/23/2026
///   20:31:08","keys":["interstitialLevelGap",...]}
///   {"frame":70,"service":"RemoteConfigService","call":"Info","lastFetchStatus":"Success","lastFetchFailureReason":"Invalid"}
///   {"frame":70,"service":"RemoteConfigService","call":"ActivateAsync","activated":true}
///   {"frame":70,"service":"RemoteConfigService","call":"AllValues","keys":["interstitialLevelGap",...]}
///   {"frame":71,"service":"RemoteConfigService","call":"ActivateAnswer","activated":true}
///
/// A failed answer names its "lastFetchFailureReason" (and "throttledEndTime" for Throttled,
/// "error" for a file that could not be read). Main thread only, but for the worker; the timers
/// and the file outlive it. Its destructor waits for a worker still reading.
class SimRemoteConfigService final : public RemoteConfigService {
  public:
    /// The longest real time the main thread waits for a worker at the answer.
    static constexpr double kWorkerWaitSeconds = 10.0;

    /// `configFile` is the file that stands in for the backend; empty: no file, and every
    /// fetch succeeds with no values. `network` is the device whose reachability the backend
    /// is reached through; none: always online. It outlives this service.
    /// Of `faults`, those of the remote target act on the fetches, under `seed`.
    SimRemoteConfigService(SimTimers& timers, JsonLinesFile& file, std::filesystem::path configFile,
                           const DeviceInfo* network = nullptr, std::vector<Fault> faults = {},
                           std::uint64_t seed = 1);
    ~SimRemoteConfigService() override;
    SimRemoteConfigService(const SimRemoteConfigService&) = delete;
    SimRemoteConfigService& operator=(const SimRemoteConfigService&) = delete;

    std::shared_ptr<FetchTask> FetchAsync(std::chrono::seconds cacheExpiration) override;
    FetchInfo Info() const override;
    void ActivateAsync(std::function<void(bool activated)> onDone) override;
    RemoteValueList AllValues() const override;

    /// Values that every successful fetch answers over the file's (--remote-set): a key the
    /// file holds takes the override's text in its place, another is added after the file's.
    /// The fetch's record lists them as "overridden". Set before the first fetch.
    void SetOverrides(RemoteValueList overrides);
    /// One override set during the run (the ad inspector's edit): it replaces an override of
    /// its key or is added after them, and it takes the place of the key's value in the current
    /// values and in those of a fetch not yet activated, or is added after them. Recorded as
    /// {"call":"SetOverride","key":...,"value":...}.
    void SetOverride(const std::string& key, const RemoteValue& value);
    const RemoteValueList& overrides() const;

    /// The settings in effect (read at construction; the defaults without a file).
    const RemoteConfigSettings& settings() const;
    const std::filesystem::path& configFile() const;
    /// How many values the file held at construction.
    std::size_t valueCount() const;
    /// The error that makes every fetch fail, when the file could not be read at construction.
    const std::optional<std::string>& fileError() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace platform::sim
