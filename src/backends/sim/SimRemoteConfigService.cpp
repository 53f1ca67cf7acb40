#include "backends/sim/SimRemoteConfigService.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/SimRecord.h"
#include "backends/sim/SimTimers.h"
#include "engine/Engine.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/OutsideText.h"
#include "engine/serialization/JsonRecord.h"

namespace platform::sim {
namespace {

namespace fs = std::filesystem;

/// What a reading of the file gave: the file, or what kept it from being read.
struct Reading {
    std::optional<RemoteConfigFile> file;
    std::string error;
};

/// Reads and parses the file; `cutShort`: only the first half of its text arrives, as a download
/// cut off midway. Runs on a worker thread: it touches nothing but the file.
Reading ReadFile(const fs::path& path, bool cutShort) {
    Reading reading;
    const std::string name = path.string();
    std::error_code ec;
    // A folder or a pipe in place of the file would make the read fail or never end.
    if (!fs::is_regular_file(path, ec)) {
        reading.error = "the remote configuration file " + name +
                        (fs::exists(path, ec) ? " is not a regular file" : " does not exist");
        return reading;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!in && !in.eof()) {
        reading.error = "the remote configuration file " + name + " cannot be read";
        return reading;
    }
    if (cutShort) {
        text.resize(text.size() / 2);
    }
    try {
        reading.file = RemoteConfigFile::Read(text, name);
    } catch (const std::exception& e) {
        reading.error = e.what();
    }
    return reading;
}

/// `values` with each of `overrides` in place of the value of its key, or after them when no
/// value has its key.
RemoteValueList WithOverrides(RemoteValueList values, const RemoteValueList& overrides) {
    for (const auto& override : overrides) {
        auto it = std::find_if(values.begin(), values.end(), [&override](const auto& entry) {
            return entry.first == override.first;
        });
        if (it != values.end()) {
            it->second = override.second;
        } else {
            values.push_back(override);
        }
    }
    return values;
}

engine::serial::Json KeyList(const RemoteValueList& values) {
    engine::serial::Json keys = engine::serial::Json::array();
    for (const auto& [key, value] : values) {
        keys.push_back(key);
    }
    return keys;
}

}  // namespace

struct SimRemoteConfigService::State {
    State(SimTimers& t, JsonLinesFile& f, fs::path config, const DeviceInfo* device)
        : timers(t), file(f), configFile(std::move(config)), network(device) {}

    bool Offline() const {
        return network && network->InternetReachability() == NetworkReachability::NotReachable;
    }

    engine::serial::Json Record(const char* call) const {
        return SimRecord::Call(timers.engine(), "RemoteConfigService", call);
    }
    void Write(const engine::serial::Json& record) {
        file.Append(record);
        engine::Log::Debug("SimRemoteConfigService: " +
                           engine::OutsideText::ForLog(engine::serial::DumpJson(record)));
    }
    /// Logs `text` unless the run has logged it already.
    void LogOnce(engine::LogType type, const std::string& text) {
        if (!logged.insert(text).second) {
            return;
        }
        if (type == engine::LogType::Error) {
            engine::Log::Error(text);
        } else {
            engine::Log::Warning(text);
        }
    }
    void LogReading(const Reading& reading) {
        if (!reading.error.empty()) {
            LogOnce(engine::LogType::Error,
                    reading.error + "; the fetches fail with reason Error until the file is fixed");
        }
        if (reading.file) {
            for (const std::string& warning : reading.file->warnings) {
                LogOnce(engine::LogType::Warning, warning);
            }
        }
    }

    SimTimers& timers;
    JsonLinesFile& file;
    fs::path configFile;
    const DeviceInfo* network;
    RemoteConfigSettings settings;
    std::size_t valueCount = 0;
    std::optional<std::string> fileError;

    FetchInfo info;
    RemoteValueList current;
    /// What --remote-set puts over the file's values.
    RemoteValueList overrides;
    /// The values of the last successful fetch, until activated.
    std::optional<RemoteValueList> fetched;
    int fetches = 0;
    /// The workers not yet taken at an answer; a future of std::async waits for its worker
    /// when destroyed.
    std::vector<std::shared_ptr<std::future<Reading>>> workers;
    std::set<std::string> logged;
    FaultDice dice;
};

namespace {

class SimFetchTask final : public FetchTask, public std::enable_shared_from_this<SimFetchTask> {
  public:
    SimFetchTask(engine::Engine& engine, std::weak_ptr<SimRemoteConfigService::State> state,
                 int number)
        : engine_(engine), state_(std::move(state)), number_(number) {}

    RemoteTaskStatus Status() const override { return status_; }

    void ContinueOnMainThread(std::function<void(const FetchTask&)> continuation) override {
        if (const auto state = state_.lock()) {
            engine::serial::Json record = state->Record("ContinueOnMainThread");
            record["fetch"] = number_;
            record["taskStatus"] = ToString(status_);
            state->Write(record);
        }
        if (status_ == RemoteTaskStatus::Running) {
            continuations_.push_back(std::move(continuation));
            return;
        }
        // Already ended: in the next frame, never inside this call.
        engine_.PostToMainThread(
            [self = shared_from_this(), keep = std::move(continuation)] { self->Run(keep); });
    }

    /// Ends the task and runs the continuations attached so far, in order.
    void End(RemoteTaskStatus status) {
        status_ = status;
        auto continuations = std::move(continuations_);
        continuations_.clear();
        for (const auto& continuation : continuations) {
            Run(continuation);
        }
    }

  private:
    /// One continuation; one that throws does not keep the others from running.
    void Run(const std::function<void(const FetchTask&)>& continuation) {
        engine::RunGuarded("Remote configuration fetch continuation", [&] { continuation(*this); });
    }

    engine::Engine& engine_;
    std::weak_ptr<SimRemoteConfigService::State> state_;
    int number_;
    RemoteTaskStatus status_ = RemoteTaskStatus::Running;
    std::vector<std::function<void(const FetchTask&)>> continuations_;
};

/// How one fetch is answered: the settings, bent by the faults that act on it.
struct FetchPlan {
    RemoteConfigSettings settings;
    /// The unreadable fault: the document arrives cut short.
    bool cutShort = false;
};

/// The answer of fetch `task`, in the frame at which its latency has passed; one asked for
/// offline (`offlineAtRequest`) or answered offline fails, whatever the file says.
void Answer(SimRemoteConfigService::State& s, SimFetchTask& task, int number,
            const std::shared_ptr<std::future<Reading>>& worker, bool offlineAtRequest,
            const FetchPlan& plan) {
    Reading reading;
    if (worker) {
        const auto wait = std::chrono::duration<double>(SimRemoteConfigService::kWorkerWaitSeconds);
        if (worker->wait_for(wait) == std::future_status::ready) {
            reading = worker->get();
            std::erase(s.workers, worker);
        } else {
            reading.error = "reading the remote configuration file " + s.configFile.string() +
                            " took longer than " +
                            std::to_string(SimRemoteConfigService::kWorkerWaitSeconds) + " s";
        }
    } else if (plan.cutShort) {
        // No file: what arrives is the start of an empty object.
        reading.error =
            "the remote configuration document arrived cut short: \"{\" does not "
            "read as JSON";
    } else {
        reading.file = RemoteConfigFile{};
    }
    if (offlineAtRequest || s.Offline()) {
        // The answer never came back: what the file says does not matter.
        reading = Reading{};
        reading.error = "no network connection: the device is offline";
    } else if (!plan.cutShort) {
        // A document cut short by the fault says nothing about the file.
        s.LogReading(reading);
    }

    const engine::DateTime now = s.timers.engine().time().Now();
    engine::serial::Json record = s.Record("FetchAnswer");
    record["fetch"] = number;
    RemoteTaskStatus status = RemoteTaskStatus::Completed;
    FetchInfo& info = s.info;
    if (!reading.file) {
        info.lastFetchStatus = LastFetchStatus::Failure;
        info.lastFetchFailureReason = FetchFailureReason::Error;
        status = RemoteTaskStatus::Faulted;
    } else {
        switch (plan.settings.outcomeAnswer) {
            case LastFetchStatus::Success:
                info.lastFetchStatus = LastFetchStatus::Success;
                info.fetchTime = now;
                s.fetched = WithOverrides(reading.file->values, s.overrides);
                break;
            case LastFetchStatus::Failure:
                info.lastFetchStatus = LastFetchStatus::Failure;
                info.lastFetchFailureReason = plan.settings.reasonAnswer;
                if (info.lastFetchFailureReason == FetchFailureReason::Throttled) {
                    info.throttledEndTime = now.AddSeconds(plan.settings.throttleSeconds);
                }
                status = RemoteTaskStatus::Faulted;
                break;
            case LastFetchStatus::Pending:
                info.lastFetchStatus = LastFetchStatus::Pending;
                break;
        }
    }
    record["taskStatus"] = ToString(status);
    record["lastFetchStatus"] = ToString(info.lastFetchStatus);
    if (info.lastFetchStatus == LastFetchStatus::Success) {
        record["fetchTime"] = info.fetchTime.ToString();
        record["keys"] = KeyList(*s.fetched);
        if (!s.overrides.empty()) {
            record["overridden"] = KeyList(s.overrides);
        }
    } else if (info.lastFetchStatus == LastFetchStatus::Failure) {
        record["lastFetchFailureReason"] = ToString(info.lastFetchFailureReason);
        if (info.lastFetchFailureReason == FetchFailureReason::Throttled && reading.file) {
            record["throttledEndTime"] = info.throttledEndTime.ToString();
        }
        if (!reading.error.empty()) {
            record["error"] = reading.error;
        }
    }
    s.Write(record);
    task.End(status);
}

/// The plan of the next fetch: every fetch is an occasion of each fetch fault, whether it acts
/// or not; one asked for offline fails whatever they say, and none of them acts on it.
FetchPlan PlanFetch(SimRemoteConfigService::State& s, bool offline) {
    FetchPlan plan;
    plan.settings = s.settings;
    constexpr FaultKind kKinds[] = {FaultKind::FetchFailure, FaultKind::Throttle,
                                    FaultKind::Pending, FaultKind::Unreadable};
    for (FaultKind kind : kKinds) {
        const Fault* fault = s.dice.Roll(FaultTarget::Remote, kind);
        if (!fault || offline) {
            continue;
        }
        s.Write(SimRecord::Fault(s.timers.engine(), "RemoteConfigService", ToString(*fault),
                                 s.dice.Occasion(*fault)));
        switch (kind) {
            case FaultKind::FetchFailure:
                plan.settings.outcomeAnswer = LastFetchStatus::Failure;
                plan.settings.reasonAnswer = fault->reason;
                break;
            case FaultKind::Throttle:
                plan.settings.outcomeAnswer = LastFetchStatus::Failure;
                plan.settings.reasonAnswer = FetchFailureReason::Throttled;
                plan.settings.throttleSeconds = fault->seconds;
                break;
            case FaultKind::Pending:
                plan.settings.outcomeAnswer = LastFetchStatus::Pending;
                plan.settings.pendingAnswers = false;
                break;
            default:
                plan.cutShort = true;
                break;
        }
    }
    return plan;
}

}  // namespace

SimRemoteConfigService::SimRemoteConfigService(SimTimers& timers, JsonLinesFile& file,
                                               std::filesystem::path configFile,
                                               const DeviceInfo* network, std::vector<Fault> faults,
                                               std::uint64_t seed)
    : state_(std::make_shared<State>(timers, file, std::move(configFile), network)) {
    state_->dice = FaultDice(std::move(faults), seed);
    if (state_->configFile.empty()) {
        return;
    }
    const Reading reading = ReadFile(state_->configFile, false);
    state_->LogReading(reading);
    if (reading.file) {
        state_->settings = reading.file->settings;
        state_->valueCount = reading.file->values.size();
    } else {
        state_->fileError = reading.error;
    }
}

SimRemoteConfigService::~SimRemoteConfigService() {
    // A worker still reading is waited for here, not left to outlive the service.
    for (const auto& worker : state_->workers) {
        worker->wait();
    }
}

std::shared_ptr<FetchTask> SimRemoteConfigService::FetchAsync(
    std::chrono::seconds cacheExpiration) {
    State& s = *state_;
    const int number = ++s.fetches;
    auto task = std::make_shared<SimFetchTask>(s.timers.engine(), state_, number);
    engine::serial::Json record = s.Record("FetchAsync");
    record["fetch"] = number;
    record["cacheExpirationSeconds"] = cacheExpiration.count();
    s.Write(record);
    s.info.lastFetchStatus = LastFetchStatus::Pending;
    // Offline, the request never reaches the backend: it fails, however the backend answers.
    const bool offline = s.Offline();
    const FetchPlan plan = PlanFetch(s, offline);
    if (!offline && plan.settings.outcomeAnswer == LastFetchStatus::Pending &&
        !plan.settings.pendingAnswers) {
        // The backend never answers this one.
        return task;
    }
    std::shared_ptr<std::future<Reading>> worker;
    if (!offline && !s.configFile.empty()) {
        worker = std::make_shared<std::future<Reading>>(
            std::async(std::launch::async, ReadFile, s.configFile, plan.cutShort));
        s.workers.push_back(worker);
    }
    s.timers.After(plan.settings.latencySeconds,
                   [weak = std::weak_ptr<State>(state_), task, number, worker, offline, plan] {
                       if (const auto state = weak.lock()) {
                           Answer(*state, *task, number, worker, offline, plan);
                       }
                   });
    return task;
}

FetchInfo SimRemoteConfigService::Info() const {
    State& s = *state_;
    engine::serial::Json record = s.Record("Info");
    record["lastFetchStatus"] = ToString(s.info.lastFetchStatus);
    record["lastFetchFailureReason"] = ToString(s.info.lastFetchFailureReason);
    record["throttledEndTime"] = s.info.throttledEndTime.ToString();
    record["fetchTime"] = s.info.fetchTime.ToString();
    s.Write(record);
    return s.info;
}

void SimRemoteConfigService::ActivateAsync(std::function<void(bool activated)> onDone) {
    State& s = *state_;
    const bool activated = s.fetched && *s.fetched != s.current;
    if (s.fetched) {
        s.current = std::move(*s.fetched);
        s.fetched.reset();
    }
    engine::serial::Json record = s.Record("ActivateAsync");
    record["activated"] = activated;
    s.Write(record);
    s.timers.After(s.settings.activationSeconds,
                   [weak = std::weak_ptr<State>(state_), activated, done = std::move(onDone)] {
                       const auto state = weak.lock();
                       if (!state) {
                           return;
                       }
                       engine::serial::Json answer = state->Record("ActivateAnswer");
                       answer["activated"] = activated;
                       state->Write(answer);
                       if (done) {
                           done(activated);
                       }
                   });
}

void SimRemoteConfigService::SetOverrides(RemoteValueList overrides) {
    state_->overrides = std::move(overrides);
}

void SimRemoteConfigService::SetOverride(const std::string& key, const RemoteValue& value) {
    State& s = *state_;
    const RemoteValueList one{{key, value}};
    s.overrides = WithOverrides(std::move(s.overrides), one);
    s.current = WithOverrides(std::move(s.current), one);
    if (s.fetched) {
        s.fetched = WithOverrides(std::move(*s.fetched), one);
    }
    engine::serial::Json record = s.Record("SetOverride");
    record["key"] = key;
    record["value"] = value.StringValue();
    s.Write(record);
}

const RemoteValueList& SimRemoteConfigService::overrides() const {
    return state_->overrides;
}

RemoteValueList SimRemoteConfigService::AllValues() const {
    State& s = *state_;
    engine::serial::Json record = s.Record("AllValues");
    record["keys"] = KeyList(s.current);
    s.Write(record);
    return s.current;
}

const RemoteConfigSettings& SimRemoteConfigService::settings() const {
    return state_->settings;
}

const std::filesystem::path& SimRemoteConfigService::configFile() const {
    return state_->configFile;
}

std::size_t SimRemoteConfigService::valueCount() const {
    return state_->valueCount;
}

const std::optional<std::string>& SimRemoteConfigService::fileError() const {
    return state_->fileError;
}

}  // namespace platform::sim
