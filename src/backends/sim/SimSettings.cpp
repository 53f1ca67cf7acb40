/*
 * Turns the settings file into a `SimSettings` whose values can be used without further checks.
 * `Load` reads the text, lets the schema from `Describe` fill the fields, and passes the result to
 * `Validate`, which parses the two enum names and replaces bad values. Problems are logged and
 * answered with defaults, one field at a time in `Validate` but all fields together when the JSON
 * cannot be read.
 */
#include "backends/sim/SimSettings.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "backends/sim/EnumNames.h"
#include "engine/Log.h"
#include "engine/serialization/JsonError.h"
#include "engine/serialization/JsonRecord.h"

namespace platform::sim {
namespace {

// Used twice by `Validate`: as the set of names it accepts and as the list its warning prints. A
// status left out here is refused in the file.
constexpr DependencyStatus kDependencyStatuses[] = {
    DependencyStatus::Available,
    DependencyStatus::UnavailableDisabled,
    DependencyStatus::UnavailableInvalid,
    DependencyStatus::UnavailableMissing,
    DependencyStatus::UnavailableUpdateRequired,
    DependencyStatus::UnavailableOther,
};

constexpr EngineAnalyticsResult kEngineResults[] = {
    EngineAnalyticsResult::Ok,          EngineAnalyticsResult::NotInitialized,
    EngineAnalyticsResult::Disabled,    EngineAnalyticsResult::TooManyParameters,
    EngineAnalyticsResult::TooLarge,    EngineAnalyticsResult::RateLimited,
    EngineAnalyticsResult::InvalidData,
};

// Zero is accepted. The finite test is needed beside the comparison because NaN is not less than 0
// and would slip through. With -1 for `alertDismissSeconds`, the warning names the key and the
// value becomes 2.
void CheckDelay(double& seconds, double fallback, const char* key, const std::string& fileName) {
    if (!std::isfinite(seconds) || seconds < 0.0) {
        engine::Log::Warning(std::string("Simulator settings ") + fileName + ": '" + key +
                             "' must be a number of seconds, 0 or more; using " +
                             std::to_string(fallback));
        seconds = fallback;
    }
}

}  // namespace

// These names are the keys of the file and also the list `Load` prints when it meets an unknown
// key. `dependencyAnswer` and `engineAnalyticsAnswer` are left out because `Validate` derives them
// from the texts.
void SimSettings::Describe(engine::serial::Schema<SimSettings>& s) {
    s.Field("dependencyStatus", &SimSettings::dependencyStatus);
    s.Field("dependencyCheckSeconds", &SimSettings::dependencyCheckSeconds);
    s.Field("engineAnalyticsResult", &SimSettings::engineAnalyticsResult);
    s.Field("alertDismissSeconds", &SimSettings::alertDismissSeconds);
    s.Field("reviewRequestSeconds", &SimSettings::reviewRequestSeconds);
    s.Field("reviewLaunchSeconds", &SimSettings::reviewLaunchSeconds);
    s.Field("reviewRequestFails", &SimSettings::reviewRequestFails);
    s.Field("installedPackages", &SimSettings::installedPackages);
}

void SimSettings::Validate(const std::string& fileName) {
    // A default-built object supplies the fallbacks, so they follow the initializers in the
    // header.
    const SimSettings defaults;
    if (!ParseName(dependencyStatus, kDependencyStatuses, dependencyAnswer)) {
        engine::Log::Warning("Simulator settings " + fileName +
                             ": 'dependencyStatus' must be one of " + Names(kDependencyStatuses) +
                             "; using Available");
        // Text and parsed answer are reset together, so that the two keep naming the same status.
        dependencyStatus = defaults.dependencyStatus;
        dependencyAnswer = DependencyStatus::Available;
    }
    if (!ParseName(engineAnalyticsResult, kEngineResults, engineAnalyticsAnswer)) {
        engine::Log::Warning("Simulator settings " + fileName +
                             ": 'engineAnalyticsResult' must be one of " + Names(kEngineResults) +
                             "; using Ok");
        engineAnalyticsResult = defaults.engineAnalyticsResult;
        engineAnalyticsAnswer = EngineAnalyticsResult::Ok;
    }
    CheckDelay(dependencyCheckSeconds, defaults.dependencyCheckSeconds, "dependencyCheckSeconds",
               fileName);
    CheckDelay(alertDismissSeconds, defaults.alertDismissSeconds, "alertDismissSeconds", fileName);
    CheckDelay(reviewRequestSeconds, defaults.reviewRequestSeconds, "reviewRequestSeconds",
               fileName);
    CheckDelay(reviewLaunchSeconds, defaults.reviewLaunchSeconds, "reviewLaunchSeconds", fileName);
}

SimSettings SimSettings::Load(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / kFileName;
    const std::string fileName = file.string();
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened for whatever reason ends here. `Validate` is not needed on this
    // path, since the initializers of the parsed answers already match the default texts.
    if (!in) {
        engine::Log::Info("Simulator settings " + fileName +
                          " not found: the simulated SDKs use their defaults");
        return SimSettings{};
    }
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SimSettings settings;
    try {
        engine::serial::UnknownMembers unknown;
        engine::serial::ReadOptions options;
        options.fileName = fileName;
        options.unknownMembers = &unknown;
        if (std::optional<SimSettings> read =
                engine::serial::FromJson<SimSettings>(text, options)) {
            settings = std::move(*read);
        }
        // Unknown keys are only reported; the values read from the known ones stay in effect.
        if (unknown.count > 0) {
            std::string keys;
            for (const auto& field : engine::serial::SchemaOf<SimSettings>().Fields()) {
                keys += (keys.empty() ? "" : ", ") + field->Name();
            }
            engine::serial::LogUnknownMembers(unknown, "Simulator settings " + fileName,
                                              "the keys are " + keys);
        }
    } catch (const engine::serial::JsonError& e) {
        engine::Log::Error(std::string(e.what()) +
                           "; the simulated SDKs use their defaults until the file is fixed");
        // Starts again from a fresh object, so no value from the file survives the error.
        settings = SimSettings{};
    }
    // Also runs after a failed read, where it finds only defaults and changes nothing.
    settings.Validate(fileName);
    return settings;
}

}  // namespace platform::sim
