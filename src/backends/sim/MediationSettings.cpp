/*
 * Reads the settings of the simulated ad network from a JSON file and makes every section usable,
 * whatever the file holds. Load parses the text through the two Describe methods, falls back to
 * default settings when the file is missing or does not parse, and calls Validate on each path
 * before it returns. Validate replaces a value that breaks its rule with the default and logs a
 * warning. It also derives the members that are not read from JSON: the error codes, the reward
 * order and the injected faults, which Faults then joins into one list. Settings built without
 * Load therefore need a call of Validate first.
 */
#include "backends/sim/MediationSettings.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "backends/sim/EnumNames.h"
#include "engine/Log.h"
#include "engine/serialization/JsonError.h"
#include "engine/serialization/JsonRecord.h"

namespace platform::sim {
namespace {

// The error codes a settings file may name. The warning about an unknown name lists the same
// table, so a code added here is both accepted and offered.
constexpr MediationErrorCode kErrorCodes[] = {
    MediationErrorCode::Unspecified,       MediationErrorCode::NoFill,
    MediationErrorCode::AdLoadFailed,      MediationErrorCode::AdDisplayFailed,
    MediationErrorCode::NetworkError,      MediationErrorCode::NetworkTimeout,
    MediationErrorCode::NoNetwork,         MediationErrorCode::AdAlreadyShowing,
    MediationErrorCode::AdNotReady,        MediationErrorCode::InvalidAdUnit,
    MediationErrorCode::SdkNotInitialized,
};

constexpr RewardOrder kRewardOrders[] = {
    RewardOrder::RewardBeforeHidden, RewardOrder::RewardAfterHidden, RewardOrder::HiddenMissing,
    RewardOrder::RewardTwice,        RewardOrder::HiddenTwice,
};

// This order is also the order of the list that Faults returns. FaultDice seeds a fault's
// generator by its place in the list it is given, so reordering the formats can change which
// occasions a fault with a chance acts on.
constexpr AdFormat kFormats[] = {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                                 AdFormat::Rewarded, AdFormat::AppOpen};

/// The key of the section of `format`.
const char* SectionName(AdFormat format) {
    // The names must match the keys in MediationSettings::Describe, because the warnings use them
    // to point the reader to a section of the file.
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MRec:
            return "mrec";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::AppOpen:
            return "appOpen";
    }
    return "?";
}

constexpr const char* kPrecisions[] = {"exact", "estimated", "publisher_defined", "undefined"};

void Warn(const std::string& where, const char* key, const std::string& rule,
          const std::string& fallback) {
    engine::Log::Warning("Mediation settings " + where + ": '" + key + "' must be " + rule +
                         "; using " + fallback);
}

void CheckRate(double& rate, double fallback, const char* key, const std::string& where) {
    // The finite check is needed for NaN, which is neither below 0 nor above 1 and would pass the
    // two comparisons. Both ends are allowed: 0 and 1 stay, while 1.5 is replaced by the fallback,
    // not clamped to 1.
    if (!std::isfinite(rate) || rate < 0.0 || rate > 1.0) {
        Warn(where, key, "a chance from 0 to 1", std::to_string(fallback));
        rate = fallback;
    }
}

void CheckSeconds(double& seconds, double fallback, const char* key, const std::string& where,
                  bool positive = false) {
    // Zero is accepted unless `positive` is set; NaN and infinity are refused in both cases.
    if (!std::isfinite(seconds) || seconds < 0.0 || (positive && seconds == 0.0)) {
        Warn(where, key,
             positive ? "a number of seconds above 0" : "a number of seconds, 0 or more",
             std::to_string(fallback));
        seconds = fallback;
    }
}

/// Reads the faults of `unit`, the section of `target`, into its injected list; one that does
/// not read is a warning and is dropped, so that a second check passes without one.
void CheckFaults(AdUnitSettings& unit, FaultTarget target, const std::string& where) {
    // Emptied first, because the list is rebuilt from `faults` on each call; without this a second
    // Validate would inject every fault twice.
    unit.injected.clear();
    std::vector<FaultEntry> kept;
    for (const FaultEntry& entry : unit.faults) {
        // A new Fault for each entry, so that no value carries over from the entry before.
        Fault fault;
        if (const std::string problem = entry.ToFault(target, fault); !problem.empty()) {
            std::string message = "Mediation settings " + where;
            message += ": the fault \"";
            message += engine::serial::Excerpt(entry.kind);
            message += "\" is left out: ";
            message += problem;
            message += " (docs/faults.md lists the faults)";
            engine::Log::Warning(message);
            continue;
        }
        unit.injected.push_back(fault);
        kept.push_back(entry);
    }
    // Afterwards `faults` and `injected` have the same length and order, one entry for each fault.
    unit.faults = std::move(kept);
}

void CheckErrorCode(std::string& name, MediationErrorCode& code, const std::string& fallback,
                    const char* key, const std::string& where) {
    // A known name sets `code` here, as a side effect of the test. Otherwise the text is replaced
    // as well as the code, so that the two keep agreeing; `fallback` must itself name an entry of
    // the table, as the result of the second parse is not looked at.
    if (!ParseName(name, kErrorCodes, code)) {
        Warn(where, key, "one of " + Names(kErrorCodes), fallback);
        name = fallback;
        ParseName(name, kErrorCodes, code);
    }
}

}  // namespace

const char* ToString(RewardOrder order) {
    switch (order) {
        case RewardOrder::RewardBeforeHidden:
            return "RewardBeforeHidden";
        case RewardOrder::RewardAfterHidden:
            return "RewardAfterHidden";
        case RewardOrder::HiddenMissing:
            return "HiddenMissing";
        case RewardOrder::RewardTwice:
            return "RewardTwice";
        case RewardOrder::HiddenTwice:
            return "HiddenTwice";
    }
    return "?";
}

void AdUnitSettings::Describe(engine::serial::Schema<AdUnitSettings>& s) {
    // The keys are repeated as text in the warnings of Validate, so a renamed key has to change
    // there too. The members loadError, displayError, order and injected have no key, since
    // Validate fills them from the fields read here.
    s.Field("fillRate", &AdUnitSettings::fillRate);
    s.Field("loadLatencyMinSeconds", &AdUnitSettings::loadLatencyMinSeconds);
    s.Field("loadLatencyMaxSeconds", &AdUnitSettings::loadLatencyMaxSeconds);
    s.Field("loadErrorRate", &AdUnitSettings::loadErrorRate);
    s.Field("loadErrorCode", &AdUnitSettings::loadErrorCode);
    s.Field("displayErrorRate", &AdUnitSettings::displayErrorRate);
    s.Field("displayErrorCode", &AdUnitSettings::displayErrorCode);
    s.Field("networkName", &AdUnitSettings::networkName);
    s.Field("revenue", &AdUnitSettings::revenue);
    s.Field("revenuePrecision", &AdUnitSettings::revenuePrecision);
    s.Field("showSeconds", &AdUnitSettings::showSeconds);
    s.Field("refreshSeconds", &AdUnitSettings::refreshSeconds);
    s.Field("closesEarlyRate", &AdUnitSettings::closesEarlyRate);
    s.Field("closesEarlySeconds", &AdUnitSettings::closesEarlySeconds);
    s.Field("rewardOrder", &AdUnitSettings::rewardOrder);
    s.Field("rewardLabel", &AdUnitSettings::rewardLabel);
    s.Field("rewardAmount", &AdUnitSettings::rewardAmount);
    s.Field("faults", &AdUnitSettings::faults);
}

void AdUnitSettings::Validate(const AdUnitSettings& defaults, const std::string& where) {
    CheckRate(fillRate, defaults.fillRate, "fillRate", where);
    CheckRate(loadErrorRate, defaults.loadErrorRate, "loadErrorRate", where);
    CheckRate(displayErrorRate, defaults.displayErrorRate, "displayErrorRate", where);
    CheckRate(closesEarlyRate, defaults.closesEarlyRate, "closesEarlyRate", where);
    CheckSeconds(loadLatencyMinSeconds, defaults.loadLatencyMinSeconds, "loadLatencyMinSeconds",
                 where);
    CheckSeconds(loadLatencyMaxSeconds, defaults.loadLatencyMaxSeconds, "loadLatencyMaxSeconds",
                 where);
    // Compared only after both values have passed their own checks, since either may just have
    // been replaced by its default. The minimum wins: with a minimum of 8 and a maximum of 3, both
    // end as 8.
    if (loadLatencyMaxSeconds < loadLatencyMinSeconds) {
        Warn(where, "loadLatencyMaxSeconds", "at least loadLatencyMinSeconds",
             std::to_string(loadLatencyMinSeconds));
        loadLatencyMaxSeconds = loadLatencyMinSeconds;
    }
    CheckSeconds(showSeconds, defaults.showSeconds, "showSeconds", where);
    // A refresh of 0 would reload a view on screen every frame.
    CheckSeconds(refreshSeconds, defaults.refreshSeconds, "refreshSeconds", where, true);
    CheckSeconds(closesEarlySeconds, defaults.closesEarlySeconds, "closesEarlySeconds", where);
    if (!std::isfinite(revenue) || revenue < 0.0) {
        Warn(where, "revenue", "US dollars, 0 or more", std::to_string(defaults.revenue));
        revenue = defaults.revenue;
    }
    bool knownPrecision = false;
    for (const char* precision : kPrecisions) {
        knownPrecision = knownPrecision || revenuePrecision == precision;
    }
    // The match is exact, case included, so "Exact" is replaced by the default.
    if (!knownPrecision) {
        Warn(where, "revenuePrecision", "one of exact, estimated, publisher_defined, undefined",
             defaults.revenuePrecision);
        revenuePrecision = defaults.revenuePrecision;
    }
    // From here on the text fields also give their enum members, so these calls are needed even
    // when every value in the file is right.
    CheckErrorCode(loadErrorCode, loadError, defaults.loadErrorCode, "loadErrorCode", where);
    CheckErrorCode(displayErrorCode, displayError, defaults.displayErrorCode, "displayErrorCode",
                   where);
    if (!ParseName(rewardOrder, kRewardOrders, order)) {
        Warn(where, "rewardOrder", "one of " + Names(kRewardOrders), defaults.rewardOrder);
        rewardOrder = defaults.rewardOrder;
        ParseName(rewardOrder, kRewardOrders, order);
    }
}

void MediationSettings::Describe(engine::serial::Schema<MediationSettings>& s) {
    s.Field("initializationSeconds", &MediationSettings::initializationSeconds);
    s.Field("countryCode", &MediationSettings::countryCode);
    s.Field("isTestMode", &MediationSettings::isTestMode);
    s.Field("banner", &MediationSettings::banner);
    s.Field("mrec", &MediationSettings::mrec);
    s.Field("interstitial", &MediationSettings::interstitial);
    s.Field("rewarded", &MediationSettings::rewarded);
    s.Field("appOpen", &MediationSettings::appOpen);
}

void MediationSettings::Validate(const std::string& fileName) {
    // Default-constructed settings serve as the fallbacks, so the defaults are stated in one
    // place, the member initializers.
    const MediationSettings defaults;
    CheckSeconds(initializationSeconds, defaults.initializationSeconds, "initializationSeconds",
                 fileName);
    for (AdFormat format : kFormats) {
        const std::string where = fileName + " (" + SectionName(format) + ")";
        // The values come before the faults, but neither step reads what the other sets; `where`
        // names file and section in the warnings of both.
        For(format).Validate(defaults.For(format), where);
        CheckFaults(For(format), TargetOf(format), where);
    }
}

std::vector<Fault> MediationSettings::Faults() const {
    std::vector<Fault> faults;
    for (AdFormat format : kFormats) {
        // Filled by Validate, so the list is empty for settings that have not been validated. The
        // result holds copies and stays valid when the settings change or go away.
        const std::vector<Fault>& unit = For(format).injected;
        faults.insert(faults.end(), unit.begin(), unit.end());
    }
    return faults;
}

const AdUnitSettings& MediationSettings::For(AdFormat format) const {
    switch (format) {
        case AdFormat::Banner:
            return banner;
        case AdFormat::MRec:
            return mrec;
        case AdFormat::Interstitial:
            return interstitial;
        case AdFormat::Rewarded:
            return rewarded;
        case AdFormat::AppOpen:
            return appOpen;
    }
    return interstitial;
}

MediationSettings MediationSettings::Load(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / kFileName;
    const std::string fileName = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Log::Info("Mediation settings " + fileName +
                          " not found: the sandbox ad network uses its defaults");
        MediationSettings settings;
        // Defaults need this as well: it derives the enum members from their text fields.
        settings.Validate(fileName);
        return settings;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MediationSettings settings;
    try {
        engine::serial::UnknownMembers unknown;
        engine::serial::ReadOptions options;
        options.fileName = fileName;
        options.unknownMembers = &unknown;
        // With no value returned, `settings` keeps the defaults it was constructed with.
        if (std::optional<MediationSettings> read =
                engine::serial::FromJson<MediationSettings>(text, options)) {
            settings = std::move(*read);
        }
        // Unknown keys are collected and reported together, and the values that were read stay in
        // use, so a misspelt key costs only its own setting.
        if (unknown.count > 0) {
            engine::serial::LogUnknownMembers(
                unknown, "Mediation settings " + fileName,
                "the keys are those of the mediation settings table in the README");
        }
    } catch (const engine::serial::JsonError& e) {
        engine::Log::Error(std::string(e.what()) +
                           "; the sandbox ad network uses its defaults until the file is fixed");
        // One error that throws drops the whole file: the run uses either what was read from it or
        // the defaults, not a half-read mixture.
        settings = MediationSettings{};
    }
    settings.Validate(fileName);
    return settings;
}

}  // namespace platform::sim
