#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/serialization/JsonFwd.h"
#include "platform/RemoteConfigService.h"

namespace platform::sim {

/// How the simulated remote-configuration backend answers: the "_settings" member of a
/// remote-configuration file. Every member is optional:
///
///   "outcome"            "Success"  the fetch's last status: Success, Failure or Pending
///   "failureReason"      "Error"    with Failure: Invalid, Throttled or Error
///   "throttleSeconds"    3600       with Throttled: seconds from the answer to the end of the
///                                   throttle (the fetch information's throttled end time)
///   "latencySeconds"     0.5        seconds of the run's clock from the fetch to its answer
///   "pendingAnswers"     false      with Pending: false leaves the fetch task running for ever
///                                   (no continuation ever runs); true ends the task after the
///                                   latency, Completed, while the fetch information still says
///                                   Pending
///   "activationSeconds"  0          seconds from an activation to its answer (0: the next frame)
struct RemoteConfigSettings {
    std::string outcome = "Success";
    std::string failureReason = "Error";
    double throttleSeconds = 3600.0;
    double latencySeconds = 0.5;
    bool pendingAnswers = false;
    double activationSeconds = 0.0;

    /// The parsed names; set by Validate.
    LastFetchStatus outcomeAnswer = LastFetchStatus::Success;
    FetchFailureReason reasonAnswer = FetchFailureReason::Error;

    static void Describe(engine::serial::Schema<RemoteConfigSettings>& s);

    /// Checks the values, replacing a bad one by its default, and parses the names. Returns a
    /// warning for each value replaced, naming `fileName` and the member.
    std::vector<std::string> Validate(const std::string& fileName);
};

/// One remote-configuration file of the simulated backend ("remote-config.json" in the data
/// folder, or a variant "remote-config/NAME.json"): a JSON object whose members are the remote
/// keys with their values, in the order the backend enumerates them, and the reserved member
/// "_settings" (RemoteConfigSettings), which is no remote value:
///
///   {"_settings": {"outcome": "Success", "latencySeconds": 0.5},
///    "interstitialLevelGap": 5, "bannerAdEnabled": true, "Device_Settings": {...}}
///
/// A value's text, as RemoteValue holds it: a string as it is, a number as its JSON text (5,
/// 2.5), true or false, and an object or an array as its compact JSON text. A null value has no
/// text: it is left out with a warning.
struct RemoteConfigFile {
    static constexpr const char* kSettingsMember = "_settings";

    RemoteConfigSettings settings;
    RemoteValueList values;
    /// What the reading found wrong and went on from, each a whole message that names the file.
    std::vector<std::string> warnings;

    /// Reads `text`, the contents of `fileName`. Raises engine::serial::JsonError naming the file
    /// for an empty text, text that is not JSON, a document that is not an object, and a
    /// "_settings" that is not an object or holds a member of the wrong kind. Safe on any bytes;
    /// logs nothing and touches nothing shared, so it runs on any thread.
    static RemoteConfigFile Read(std::string_view text, const std::string& fileName);
};

}  // namespace platform::sim
