#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/serialization/JsonFwd.h"
#include "platform/AnalyticsService.h"
#include "platform/EngineAnalytics.h"

namespace platform::sim {

/// What the simulated SDKs do, read from "sim-settings.json" in the data folder. Every key is
/// optional; an absent file or key keeps the default:
///
///   "dependencyStatus"        "Available"  the analytics dependency check's answer: Available,
///                                          UnavailableDisabled, UnavailableInvalid,
///                                          UnavailableMissing, UnavailableUpdateRequired or
///                                          UnavailableOther
///   "dependencyCheckSeconds"  0.5          real seconds until the check answers
///   "engineAnalyticsResult"   "Ok"         what the engine analytics answers each event: Ok,
///                                          NotInitialized, Disabled, TooManyParameters,
///                                          TooLarge, RateLimited or InvalidData
///   "alertDismissSeconds"     2            real seconds until a native alert is dismissed
///                                          with its first button (index 0) when nobody
///                                          presses it (runs without a window)
///   "reviewRequestSeconds"    0.5          real seconds until a review request completes
///   "reviewLaunchSeconds"     1            real seconds until a launched review flow ends
///   "reviewRequestFails"      false        true: every review request ends with
///                                          RequestFlowFailed
///   "installedPackages"       []           identifiers of the Android packages installed on
///                                          the simulated device
///
/// A value of the wrong kind, an unknown name or a negative delay is logged with its key and
/// the default is used. Nothing here depends on the wall clock or on chance, so a seeded run is
/// the same every time.
struct SimSettings {
    static constexpr const char* kFileName = "sim-settings.json";

    std::string dependencyStatus = "Available";
    double dependencyCheckSeconds = 0.5;
    std::string engineAnalyticsResult = "Ok";
    double alertDismissSeconds = 2.0;
    double reviewRequestSeconds = 0.5;
    double reviewLaunchSeconds = 1.0;
    bool reviewRequestFails = false;
    std::vector<std::string> installedPackages;

    /// The parsed names; set by Load (and by Validate for settings made in code).
    DependencyStatus dependencyAnswer = DependencyStatus::Available;
    EngineAnalyticsResult engineAnalyticsAnswer = EngineAnalyticsResult::Ok;

    static void Describe(engine::serial::Schema<SimSettings>& s);

    /// The settings of `dataDir`/sim-settings.json; the defaults (with one information line)
    /// when the file is absent, and with an error line naming the file when it cannot be read.
    static SimSettings Load(const std::filesystem::path& dataDir);

    /// Checks the values, replacing bad ones by their defaults with a warning that names the
    /// key and `fileName`, and parses the names.
    void Validate(const std::string& fileName);
};

}  // namespace platform::sim
