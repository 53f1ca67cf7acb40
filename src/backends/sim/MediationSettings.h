#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "backends/sim/Faults.h"
#include "engine/serialization/JsonFwd.h"
#include "platform/MediationSdk.h"

namespace platform::sim {

/// In which order a rewarded ad reports the reward and its close, as networks do in the field.
enum class RewardOrder {
    /// The reward, then the hidden notification.
    RewardBeforeHidden,
    /// The hidden notification, then the reward.
    RewardAfterHidden,
    /// The reward and no hidden notification at all: the ad leaves the screen unannounced.
    HiddenMissing,
    /// The reward twice, then the hidden notification.
    RewardTwice,
    /// The reward, then the hidden notification twice.
    HiddenTwice,
};

const char* ToString(RewardOrder order);

/// What the simulated network does for the ad unit of one format. Rates are chances from 0 to
/// 1, durations are seconds on the run's clock.
struct AdUnitSettings {
    /// The chance that a load that did not fail finds an ad; otherwise it fails with NoFill.
    double fillRate = 0.9;
    double loadLatencyMinSeconds = 0.5;
    double loadLatencyMaxSeconds = 2.0;
    /// The chance that a load fails with `loadErrorCode` (drawn before the fill).
    double loadErrorRate = 0.02;
    std::string loadErrorCode = "NetworkError";
    /// Full-screen formats: the chance that a show of a ready ad fails with displayErrorCode.
    double displayErrorRate = 0.01;
    std::string displayErrorCode = "AdDisplayFailed";
    /// The network named in every ad-info record of the unit.
    std::string networkName = "SandboxNetwork";
    /// US dollars per impression, and how the network knows it: "exact", "estimated",
    /// "publisher_defined" or "undefined".
    double revenue = 0.002;
    std::string revenuePrecision = "publisher_defined";
    /// Full-screen formats: how long a shown ad stays on screen before it closes by itself.
    double showSeconds = 5.0;
    /// Views: seconds between the refreshes of a view on screen.
    double refreshSeconds = 30.0;
    /// Rewarded: the chance that the user closes the ad early, without the reward.
    double closesEarlyRate = 0.0;
    /// Rewarded: when such a user closes it (capped at showSeconds).
    double closesEarlySeconds = 3.0;
    /// Rewarded: the order of the reward and the hidden notification (RewardOrder's names).
    std::string rewardOrder = "RewardBeforeHidden";
    std::string rewardLabel = "coins";
    int rewardAmount = 1;
    /// Faults injected into the unit (docs/faults.md), in the vocabulary of --fault.
    std::vector<FaultEntry> faults;

    /// The parsed names; set by Validate.
    MediationErrorCode loadError = MediationErrorCode::NetworkError;
    MediationErrorCode displayError = MediationErrorCode::AdDisplayFailed;
    RewardOrder order = RewardOrder::RewardBeforeHidden;
    /// The faults of `faults` that read.
    std::vector<Fault> injected;

    static void Describe(engine::serial::Schema<AdUnitSettings>& s);

    /// Replaces bad values by those of `defaults` with a warning naming `where` (the file and
    /// the section) and the key, and parses the names.
    void Validate(const AdUnitSettings& defaults, const std::string& where);
};

/// What the sandbox mediation network does, read from "mediation-settings.json" in the data
/// folder. Every key is optional; an absent file, section or key keeps the default. The README
/// lists the keys.
struct MediationSettings {
    static constexpr const char* kFileName = "mediation-settings.json";

    /// Seconds from InitializeSdk to the SDK-initialised notification.
    double initializationSeconds = 1.0;
    std::string countryCode = "US";
    bool isTestMode = true;
    AdUnitSettings banner;
    AdUnitSettings mrec;
    AdUnitSettings interstitial;
    AdUnitSettings rewarded = FullScreen(15.0);
    AdUnitSettings appOpen;

    static void Describe(engine::serial::Schema<MediationSettings>& s);

    /// The settings of `dataDir`/mediation-settings.json; the defaults (with one information
    /// line) when the file is absent, and with one error line naming the file and the member
    /// when it cannot be read.
    static MediationSettings Load(const std::filesystem::path& dataDir);

    /// Checks every section (see AdUnitSettings::Validate) and the top-level keys. A fault
    /// that does not read is a warning naming the section and is left out.
    void Validate(const std::string& fileName);

    /// The faults of every section, in the order of the formats.
    std::vector<Fault> Faults() const;

    const AdUnitSettings& For(AdFormat format) const;
    AdUnitSettings& For(AdFormat format) {
        return const_cast<AdUnitSettings&>(
            static_cast<const MediationSettings&>(*this).For(format));
    }

  private:
    static AdUnitSettings FullScreen(double showSeconds) {
        AdUnitSettings s;
        s.showSeconds = showSeconds;
        return s;
    }
};

}  // namespace platform::sim
