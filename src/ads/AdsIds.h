#pragma once

#include <filesystem>
#include <string>

namespace ads {

/// The build settings of the mediation account: the SDK key and the ad unit identifiers. They
/// come from a settings file of the build or the installation, never from the source, and are
/// never logged. An empty identifier switches its format off (every readiness test of a format
/// first requires its identifier), so a missing file leaves every format off.
///
/// The file is JSON with string members named after the operations below; an absent member
/// is empty:
///
///     {"SDKKey": "...", "BannerAdUnitId": "...", "InterstitialAdUnitId": "...",
///      "AppOpenAdUnitId_MAX": "...", "MRECBannerAdUnitId": "...", "RewardedAdUnitId": "..."}
///
/// The mediation account gives one identifier to both the MREC view and the rewarded ad: the
/// two members then hold the same text. Static only; main thread only.
class AdsIds {
  public:
    AdsIds() = delete;

    /// The name of the settings file in the app's data folder.
    static constexpr const char* kFileName = "ads-settings.json";

    /// Every value at once; the app fills it from the settings file, tests directly.
    struct Values {
        std::string SDKKey;
        std::string BannerAdUnitId;
        std::string InterstitialAdUnitId;
        std::string AppOpenAdUnitId_MAX;
        std::string MRECBannerAdUnitId;
        std::string RewardedAdUnitId;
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

    /// Replaces every value with those of the settings file `file`. A missing file leaves
    /// every value empty with one information line; a file that is not JSON, or a member that
    /// is not a string, leaves the values it could not read empty with an error line naming the
    /// file and the member. No line holds a value.
    static void LoadFromFile(const std::filesystem::path& file);
    /// Replaces every value.
    static void Set(const Values& values);
    /// Every value empty: every format off.
    static void Clear() { Set(Values{}); }

  private:
    static inline Values values_;
};

}  // namespace ads
