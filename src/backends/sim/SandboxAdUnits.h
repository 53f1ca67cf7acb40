#pragma once

namespace platform::sim {

/// The sandbox mediation network's own test account: an SDK key and one ad unit identifier per
/// format, in the shapes a real account's values have. They are not secrets: the sandbox
/// accepts any key and serves any unit, and no real network knows these. The game uses them
/// when its data folder holds no ad settings file, so that a fresh installation shows ads.
struct SandboxAdUnits {
    static constexpr const char* kSdkKey =
        "sandbox_test_key-not_an_account_key-accepted_only_by_the_simulated_mediation_network__";
    static constexpr const char* kBannerAdUnitId = "5a4d000000000ba0";
    static constexpr const char* kInterstitialAdUnitId = "5a4d0000000001a0";
    static constexpr const char* kAppOpenAdUnitId = "5a4d0000000000a0";
    /// The MREC view and the rewarded ad share one identifier, as the account gives them.
    static constexpr const char* kMRecAndRewardedAdUnitId = "5a4d000000e0c";
};

}  // namespace platform::sim
