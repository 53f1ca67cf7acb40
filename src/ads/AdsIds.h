#pragma once

#include <filesystem>
#include <string>

namespace ads {

/// The build settings of the ad accounts: the mediation SDK key and the ad unit identifiers,
/// the install-attribution account key, and how long the ad start-up waits for the remote
/// configuration. They come from a settings file of the build or the installation, never from
/// the source, and no key or identifier is ever logged. An empty identifier switches its format
/// off (every readiness test of a format first requires its identifier), so a missing file
/// leaves every format off; an empty attribution key leaves install attribution off.
///
/// The file is JSON with members named after the operations below; an absent member is empty
/// (the wait: 5 seconds):
///
///     {"SDKKey": "...", "BannerAdUnitId": "...", "InterstitialAdUnitId": "...",
///      "AppOpenAdUnitId_MAX": "...", "MRECBannerAdUnitId": "...", "RewardedAdUnitId": "...",
///      "TenjinKey": "...", "AdStartWaitSeconds": 5}
///
/// The mediation account gives one identifier to both the MREC view and the rewarded ad: the
/// two members then hold the same text. Static only; main thread only.
class AdsIds {
  public:
    AdsIds() = delete;

    /// The name of the settings file in the app's data folder.
    static constexpr const char* kFileName = "ads-settings.json";
    /// Seconds of real time that the ad start-up waits for the remote configuration when the
    /// file does not say.
    static constexpr double kDefaultAdStartWaitSeconds = 5.0;
    /// The longest wait the file may ask for.
    static constexpr double kMaxAdStartWaitSeconds = 600.0;

    /// Every value at once; the app fills it from the settings file, tests directly.
    struct Values {
        std::string SDKKey;
        std::string BannerAdUnitId;
        std::string InterstitialAdUnitId;
        std::string AppOpenAdUnitId_MAX;
        std::string MRECBannerAdUnitId;
        std::string RewardedAdUnitId;
        std::string TenjinKey;
        double AdStartWaitSeconds = kDefaultAdStartWaitSeconds;
    };

    /// The mediation SDK key (86 letters, digits, '-' and '_').
    static std::string SDKKey();
    /// 16 lowercase hexadecimal digits each.
    static std::string BannerAdUnitId();
    static std::string InterstitialAdUnitId();
    static std::string AppOpenAdUnitId_MAX();
    /// 13 lowercase hexadecimal digits; the same identifier for both formats.
    static std::string MRECBannerAdUnitId();
    static std::string RewardedAdUnitId();
    /// The install-attribution account key; empty: no attribution.
    static std::string TenjinKey();
    /// Seconds of real time, from the ad controller's first frame, after which the ads start
    /// without waiting any longer for the end of the remote configuration (AdController).
    /// From 0 to kMaxAdStartWaitSeconds.
    static double AdStartWaitSeconds();

    /// Replaces every value with those of the settings file `file`. A missing file leaves
    /// every value empty (the wait at its default) with one information line; a file that is
    /// not JSON, or a member that is not a string, leaves the values it could not read empty
    /// with an error line naming the file and the member; a wait that is not a number from 0
    /// to kMaxAdStartWaitSeconds keeps the default with an error line. No line holds a key or
    /// an identifier.
    static void LoadFromFile(const std::filesystem::path& file);
    /// Replaces every value.
    static void Set(const Values& values);
    /// Every value empty: every format off.
    static void Clear();

  private:
    static Values values_;
};

// NOTE: defined after the class, whose nested Values needs the complete class for its defaults.
inline AdsIds::Values AdsIds::values_{};

}  // namespace ads
