// The remote-configuration side of the analytics manager: the built-in device-policy entries,
// the one fetch of the run, its completion and the dispatch of the fetched values.

#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "adpolicy/AdConstants.h"
#include "adpolicy/AdsSettings.h"
#include "adpolicy/DeviceSettingsDocument.h"
#include "adpolicy/DeviceSettingsManager.h"
#include "ads/AdController.h"
#include "analytics/QZAnalysisManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/OutsideText.h"
#include "engine/Template.h"
#include "engine/serialization/JsonError.h"
#include "platform/RemoteConfigService.h"

namespace analytics {
namespace {

using DataType = FirebaseRemoteData::DataType;
using engine::serial::Excerpt;

std::string Green(const std::string& text) {
    return adpolicy::AdConstants::Colorize(text, "Green", true);
}
std::string Red(const std::string& text) {
    return adpolicy::AdConstants::Colorize(text, "Red", true);
}

/// The completion of the activation of fetched values; it keeps the fetch information read
/// just before activation was started, and outlives the manager if it has to.
struct ActivationCompletion {
    platform::FetchInfo info;

    void OnActivated(bool /*activated*/) const {
        engine::Log::Info("Remote data loaded and ready (last fetch time " +
                          info.fetchTime.ToString() + ").");
    }
};

/// The defaults of the two built-in entries: the device policy in its in-memory shape and the
/// low-end model list, both compact JSON.
struct PolicyDefaults {
    std::string deviceSettings;
    std::string lowEndDevices;
};

/// The defaults of the policy configured in `source`, whose root carries the AdsSettings;
/// nothing when the template cannot be copied or has none.
std::optional<PolicyDefaults> ConfiguredPolicyDefaults(engine::Engine& engine,
                                                       const engine::Template& source) {
    engine::GameObject* copy = source.BuildUnwoken(engine, nullptr);
    if (!copy) {
        return std::nullopt;
    }
    std::optional<PolicyDefaults> defaults;
    if (const engine::Ref<adpolicy::AdsSettings> settings =
            copy->GetComponent<adpolicy::AdsSettings>()) {
        defaults = PolicyDefaults{adpolicy::WriteDeviceSettings(settings->deviceSettings),
                                  adpolicy::WriteLowEndDevices(settings->lowEndDevices)};
    }
    // Destroyed before it was woken: no moment of its components ever runs.
    engine.Destroy(*copy);
    return defaults;
}

/// A built-in JSON entry with a new, empty listener list.
std::shared_ptr<FirebaseRemoteData> BuiltInEntry(const std::string& name, std::string json) {
    auto entry = std::make_shared<FirebaseRemoteData>();
    entry->type = DataType::JSON;
    entry->name = name;
    entry->DefaultValue_Json = std::move(json);
    entry->onFetched.emplace();
    return entry;
}

/// "key 'interstitialLevelGap' ("7.9")": the remote text of a bad value, for a log line.
std::string ValueText(const std::string& key, const platform::RemoteValue& value) {
    return "key '" + Excerpt(key) + "' (\"" + Excerpt(value.StringValue()) + "\")";
}

/// `number` truncated toward zero into 32 bits; a value beyond the range is clamped to its
/// end, with a warning, instead of an undefined conversion.
std::int32_t TruncateToInt32(double number, const std::string& key,
                             const platform::RemoteValue& value, const std::string& entryName) {
    constexpr double kHighest = 2147483647.0;
    constexpr double kLowest = -2147483648.0;
    const double truncated = std::trunc(number);
    if (truncated >= kLowest && truncated <= kHighest) {
        return static_cast<std::int32_t>(truncated);
    }
    const std::int32_t clamped = truncated > kHighest ? 2147483647 : -2147483647 - 1;
    engine::Log::Warning("Remote value of " + ValueText(key, value) +
                         " is outside the 32-bit range: entry '" + Excerpt(entryName) +
                         "' stores " + std::to_string(clamped) +
                         ". Give the key a number from -2147483648 to 2147483647 in the "
                         "remote configuration");
    return clamped;
}

/// Writes `value` into the one value field of `entry`'s type (an unknown type writes nothing).
/// Returns false when the value cannot be read as that type: the entry then keeps its value,
/// a warning says so, and its listeners are not told.
bool WriteFetchedValue(FirebaseRemoteData& entry, const std::string& key,
                       const platform::RemoteValue& value) {
    switch (entry.type) {
        case DataType::NUMBER: {
            double number = 0.0;
            try {
                number = value.DoubleValue();
            } catch (const platform::RemoteValueError&) {
                engine::Log::Warning("Remote value of " + ValueText(key, value) +
                                     " is not a number: entry '" + Excerpt(entry.name) +
                                     "' keeps " + std::to_string(entry.DefaultValue_Number) +
                                     ". Give the key a decimal number in the remote "
                                     "configuration");
                return false;
            }
            entry.DefaultValue_Number = TruncateToInt32(number, key, value, entry.name);
            return true;
        }
        case DataType::STRING:
            entry.DefaultValue_String = value.StringValue();
            return true;
        case DataType::BOOLEAN:
            try {
                entry.DefaultValue_Boolean = value.BooleanValue();
            } catch (const platform::RemoteValueError&) {
                engine::Log::Warning("Remote value of " + ValueText(key, value) +
                                     " is not a boolean: entry '" + Excerpt(entry.name) +
                                     "' keeps " + (entry.DefaultValue_Boolean ? "true" : "false") +
                                     ". Give the key true or false in the remote configuration");
                return false;
            }
            return true;
        case DataType::JSON:
            entry.DefaultValue_Json = value.StringValue();
            return true;
    }
    // Any other type, as a scene may give one: nothing is written, the listeners still run.
    return true;
}

}  // namespace

// --- Built-in entries ---------------------------------------------------------------------------

void QZAnalysisManager::SetupPluginRemoteData() {
    const engine::Ref<adpolicy::DeviceSettingsManager> policy =
        gameObject().GetComponent<adpolicy::DeviceSettingsManager>();
    if (!policy) {
        return;
    }
    // NOTE: the manager makes its live policy (_adsSettings) at ad start-up, which follows the
    // configuration step; until then the defaults are those of the configured policy it will
    // copy, read from a copy of its template that is never woken and is discarded at once.
    std::optional<PolicyDefaults> defaults;
    if (policy->_adsSettings) {
        defaults =
            PolicyDefaults{adpolicy::WriteDeviceSettings(policy->_adsSettings->deviceSettings),
                           adpolicy::WriteLowEndDevices(policy->_adsSettings->lowEndDevices)};
    } else if (policy->_adsSettingsTemplate) {
        defaults = ConfiguredPolicyDefaults(engine(), *policy->_adsSettingsTemplate);
    }
    if (!defaults) {
        return;
    }

    remote_adsSettings = BuiltInEntry("Device_Settings", defaults->deviceSettings);
    remote_adsSettings->onFetched->AddListener(
        RemoteEvent::Listener::Bind<&QZAnalysisManager::OnFetchAdsSettings>(this, Life()));
    if (remote_adsSettings->DefaultValue_Json.empty()) {
        engine::Log::Error("Json Devices Formatting Failed");
    } else {
        remote_Data.push_back(remote_adsSettings);
        engine::Log::Info("Defaul Device Json Settings " + remote_adsSettings->DefaultValue_Json);
    }

    remote_LowEndDevices = BuiltInEntry("LowEndDevices", defaults->lowEndDevices);
    remote_LowEndDevices->onFetched->AddListener(
        RemoteEvent::Listener::Bind<&QZAnalysisManager::OnFetchLowEndDevicesSettings>(this,
                                                                                      Life()));
    if (remote_LowEndDevices->DefaultValue_Json.empty()) {
        engine::Log::Error("Json Low End Formatting Failed");
    } else {
        remote_Data.push_back(remote_LowEndDevices);
        engine::Log::Info("Defaul Low End Json Settings " +
                          remote_LowEndDevices->DefaultValue_Json);
    }
}

void QZAnalysisManager::OnFetchAdsSettings(FirebaseRemoteData& data) {
    engine::Log::Info(Green("Android Ads Settings Fetched Sucessfully Data: " +
                            engine::OutsideText::ForLog(data.DefaultValue_Json)));
    // Read when the policy is next applied (at ad start-up); nothing is parsed here.
    if (const engine::Ref<adpolicy::DeviceSettingsManager> policy =
            gameObject().GetComponent<adpolicy::DeviceSettingsManager>()) {
        policy->deviceSettingsJson = data.DefaultValue_Json;
    }
}

void QZAnalysisManager::OnFetchLowEndDevicesSettings(FirebaseRemoteData& data) {
    // The fetched list is neither stored nor applied.
    engine::Log::Info(Green("Low End Devices Ads Settings Fetched Sucessfully Data: " +
                            engine::OutsideText::ForLog(data.DefaultValue_Json)));
}

// --- The fetch ---------------------------------------------------------------------------------

void QZAnalysisManager::FetchFireBase() {
    // A platform without the service has nothing to fetch: the step ends at once, as after a
    // failed fetch, with every entry at its default.
    if (!engine().services().Get<platform::RemoteConfigService>()) {
        engine::Log::Info(
            "Remote configuration is off on this platform: the game keeps its own remote values");
        OnRemoteConfigInitialized.Invoke();
        return;
    }
    // NOTE: a fetch that cannot start is not retried, and neither its completion nor the end
    // notification follows: the configuration step does not end.
    try {
        FetchDataAsync();
    } catch (...) {
        engine::Log::Warning(engine::DescribeException(std::current_exception()));
    }
}

std::shared_ptr<platform::FetchTask> QZAnalysisManager::FetchDataAsync() {
    platform::RemoteConfigService& service =
        engine().services().Require<platform::RemoteConfigService>();
    // Zero: every fetch asks the backend for fresh values.
    std::shared_ptr<platform::FetchTask> task = service.FetchAsync(std::chrono::seconds(0));
    // NOTE: the fetch may end after this manager is gone; the continuation then does nothing.
    task->ContinueOnMainThread(
        [self = GetRef<QZAnalysisManager>()](const platform::FetchTask& fetchTask) {
            if (self) {
                self->FetchComplete(fetchTask);
            }
        });
    return task;
}

void QZAnalysisManager::FetchComplete(const platform::FetchTask& fetchTask) {
    // NOTE: an exception of the dispatch is handled inside it; any other (the service's, a
    // listener's of OnRemoteConfigInitialized) ends this step with its message.
    try {
        switch (fetchTask.Status()) {
            case platform::RemoteTaskStatus::Canceled:
                engine::Log::Info("Fetch canceled.");
                break;
            case platform::RemoteTaskStatus::Faulted:
                engine::Log::Info("Fetch encountered an error.");
                break;
            case platform::RemoteTaskStatus::Completed:
                engine::Log::Info("Fetch completed successfully!");
                break;
            case platform::RemoteTaskStatus::Running:
                break;
        }

        platform::RemoteConfigService& service =
            engine().services().Require<platform::RemoteConfigService>();
        const auto completion =
            std::make_shared<const ActivationCompletion>(ActivationCompletion{service.Info()});
        const platform::FetchInfo& info = completion->info;
        switch (info.lastFetchStatus) {
            case platform::LastFetchStatus::Success:
                service.ActivateAsync(
                    [completion](bool activated) { completion->OnActivated(activated); });
                // The dispatch does not wait for the activation: it reads what the service
                // reports as current now.
                OnRemoteDataFetched();
                OnRemoteConfigInitialized.Invoke();
                break;
            case platform::LastFetchStatus::Failure:
                engine::Log::Info(Red("Firebase Local Json Activated"));
                OnRemoteConfigInitialized.Invoke();
                switch (info.lastFetchFailureReason) {
                    case platform::FetchFailureReason::Throttled:
                        engine::Log::Info("Fetch throttled until " +
                                          info.throttledEndTime.ToString());
                        break;
                    case platform::FetchFailureReason::Error:
                        engine::Log::Info("Fetch failed for unknown reason");
                        break;
                    case platform::FetchFailureReason::Invalid:
                        break;
                }
                break;
            case platform::LastFetchStatus::Pending:
                // The step does not end: no end notification.
                engine::Log::Info("Latest Fetch call still pending.");
                break;
        }
    } catch (...) {
        engine::Log::Error(engine::DescribeException(std::current_exception()));
    }
}

// --- The dispatch ------------------------------------------------------------------------------

void QZAnalysisManager::OnRemoteDataFetched() {
    try {
        DispatchRemoteValues(
            engine().services().Require<platform::RemoteConfigService>().AllValues());
        engine::Log::Info(Green("Custom Firebase Fetched"));
    } catch (...) {
        // The rest of the keys and entries are skipped; what was written stays.
        const std::string message = engine::DescribeException(std::current_exception());
        engine::Log::Error(message);
        engine::Log::Error(Red("Firebase Local Json Activated Reason:" + message));
    }
}

void QZAnalysisManager::ApplyRemoteValues(const platform::RemoteValueList& values) {
    try {
        DispatchRemoteValues(values);
    } catch (...) {
        engine::Log::Error(engine::DescribeException(std::current_exception()));
    }
}

void QZAnalysisManager::DispatchRemoteValues(const platform::RemoteValueList& values) {
    for (const auto& [key, value] : values) {
        // NOTE: a listener may add entries: the length is read again on every step, and the
        // entry is held while its listeners run.
        for (std::size_t i = 0; i < remote_Data.size(); ++i) {
            const std::shared_ptr<FirebaseRemoteData> entry = remote_Data[i];
            if (!entry || entry->name.find(key) == std::string::npos) {
                continue;
            }
            if (!WriteFetchedValue(*entry, key, value)) {
                continue;
            }
            if (entry->onFetched) {
                entry->onFetched->Invoke(*entry);
            }
        }
    }
    if (ads::AdController::instance) {
        ads::AdController::instance->OnFirebaseCompleteFetching(values);
    }
}

}  // namespace analytics
