/*
 * Turns the text of a remote-configuration file into key and value texts plus the settings of the
 * simulated backend. Read parses the document, passes the reserved member through the schema into
 * the settings and makes text of the other members, then has the settings validate themselves. A
 * wrong shape of the document or the settings raises a JsonError and ends the reading, while an
 * unusable setting value, an unknown setting or a null remote value adds a warning and the reading
 * goes on. The warnings go back to the caller with the result.
 */
#include "backends/sim/RemoteConfigFile.h"

#include <cmath>
#include <optional>
#include <utility>

#include "backends/sim/EnumNames.h"
#include "engine/serialization/JsonRecord.h"

namespace platform::sim {
namespace {

// Both the accepted names and the list shown in the warning come from this table, so the two
// cannot drift apart.
constexpr LastFetchStatus kOutcomes[] = {LastFetchStatus::Success, LastFetchStatus::Failure,
                                         LastFetchStatus::Pending};
constexpr FetchFailureReason kReasons[] = {
    FetchFailureReason::Invalid, FetchFailureReason::Throttled, FetchFailureReason::Error};

std::string Subject(const std::string& fileName) {
    return "Remote configuration file " + fileName;
}

void CheckSeconds(double& seconds, double fallback, const char* member, const std::string& fileName,
                  std::vector<std::string>& warnings) {
    // The finite test is needed beside the comparison: NaN < 0.0 is false, so NaN would otherwise
    // pass as a valid duration.
    if (!std::isfinite(seconds) || seconds < 0.0) {
        warnings.push_back(Subject(fileName) + ": '" + RemoteConfigFile::kSettingsMember + "." +
                           member + "' must be a number of seconds, 0 or more; using " +
                           std::to_string(fallback));
        seconds = fallback;
    }
}

/// The text of a remote value; none for null.
std::optional<std::string> ValueText(const engine::serial::Json& value) {
    // Null has to be caught before the dump below, which would turn it into the text "null".
    if (value.is_null()) {
        return std::nullopt;
    }
    // A string is taken out unquoted; the dump would keep its JSON quotes, so that "abc" would
    // arrive with two characters too many.
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return engine::serial::DumpJson(value);
}

}  // namespace

// outcomeAnswer and reasonAnswer are left out on purpose of the schema: they are derived from the
// texts, and Validate sets them.
void RemoteConfigSettings::Describe(engine::serial::Schema<RemoteConfigSettings>& s) {
    s.Field("outcome", &RemoteConfigSettings::outcome);
    s.Field("failureReason", &RemoteConfigSettings::failureReason);
    s.Field("throttleSeconds", &RemoteConfigSettings::throttleSeconds);
    s.Field("latencySeconds", &RemoteConfigSettings::latencySeconds);
    s.Field("pendingAnswers", &RemoteConfigSettings::pendingAnswers);
    s.Field("activationSeconds", &RemoteConfigSettings::activationSeconds);
}

std::vector<std::string> RemoteConfigSettings::Validate(const std::string& fileName) {
    std::vector<std::string> warnings;
    const RemoteConfigSettings defaults;
    const std::string prefix = Subject(fileName) + ": '" + RemoteConfigFile::kSettingsMember + ".";
    // On a bad name the text and its parsed answer are reset together, so they agree afterwards.
    // The warning spells out the fallback, so it must change along with the default in the header.
    if (!ParseName(outcome, kOutcomes, outcomeAnswer)) {
        warnings.push_back(prefix + "outcome' must be one of " + Names(kOutcomes) +
                           "; using Success");
        outcome = defaults.outcome;
        outcomeAnswer = defaults.outcomeAnswer;
    }
    if (!ParseName(failureReason, kReasons, reasonAnswer)) {
        warnings.push_back(prefix + "failureReason' must be one of " + Names(kReasons) +
                           "; using Error");
        failureReason = defaults.failureReason;
        reasonAnswer = defaults.reasonAnswer;
    }
    CheckSeconds(throttleSeconds, defaults.throttleSeconds, "throttleSeconds", fileName, warnings);
    CheckSeconds(latencySeconds, defaults.latencySeconds, "latencySeconds", fileName, warnings);
    CheckSeconds(activationSeconds, defaults.activationSeconds, "activationSeconds", fileName,
                 warnings);
    return warnings;
}

RemoteConfigFile RemoteConfigFile::Read(std::string_view text, const std::string& fileName) {
    using engine::serial::Json;
    using engine::serial::JsonError;
    // No document means an empty text, which gets its own message here instead of a type
    // complaint.
    const std::optional<Json> document = engine::serial::ParseJson(text, fileName);
    if (!document) {
        throw JsonError("the remote configuration file '" + fileName +
                            "' is empty: write a JSON object of remote keys and their values",
                        fileName, "");
    }
    if (!document->is_object()) {
        throw JsonError("the remote configuration file '" + fileName +
                            "' must hold a JSON object of remote keys and their values, not " +
                            std::string(document->type_name()),
                        fileName, "");
    }
    RemoteConfigFile file;
    for (const auto& [key, value] : document->items()) {
        if (key == kSettingsMember) {
            if (!value.is_object()) {
                throw JsonError(std::string("member '") + kSettingsMember + "' in '" + fileName +
                                    "' must be an object of the simulated backend's settings, "
                                    "not " +
                                    std::string(value.type_name()),
                                fileName, kSettingsMember);
            }
            // Collecting the unknown members lets a misspelt setting end as a warning that lists
            // the valid ones.
            engine::serial::UnknownMembers unknown;
            engine::serial::ReadContext context;
            context.fileName = fileName;
            context.unknownMembers = &unknown;
            {
                // The braces end the member scope right after the one read it belongs to.
                engine::serial::ReadContext::MemberScope scope(context, kSettingsMember);
                engine::serial::ReadInto(value, file.settings, context);
            }
            for (const std::string& path : unknown.paths) {
                file.warnings.push_back(Subject(fileName) + ": unknown member '" + path +
                                        "' is ignored; the settings are outcome, "
                                        "failureReason, throttleSeconds, latencySeconds, "
                                        "pendingAnswers and activationSeconds");
            }
            // The count can exceed the paths kept: with 12 unknown members and 10 paths, the last
            // warning speaks of 2 more.
            if (unknown.count > unknown.paths.size()) {
                file.warnings.push_back(Subject(fileName) + ": " +
                                        std::to_string(unknown.count - unknown.paths.size()) +
                                        " more unknown members are ignored");
            }
            // Skips the conversion below, so the reserved member never shows up among the remote
            // values.
            continue;
        }
        if (std::optional<std::string> valueText = ValueText(value)) {
            file.values.emplace_back(key, RemoteValue(std::move(*valueText)));
        } else {
            file.warnings.push_back(Subject(fileName) + ": the value of '" +
                                    engine::serial::Excerpt(key) +
                                    "' is null and is left out; give it a string, a number, "
                                    "true or false, or a JSON object");
        }
    }
    // Runs even when the file has no settings member, and after the loop, so these warnings follow
    // those about unknown and null members.
    for (std::string& warning : file.settings.Validate(fileName)) {
        file.warnings.push_back(std::move(warning));
    }
    return file;
}

}  // namespace platform::sim
