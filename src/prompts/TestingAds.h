#pragma once

#include <cstddef>
#include <string>
#include <thread>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

namespace builtins {
class Text;
}

namespace prompts {

/// The developer's ad test panel. Each operation is bound to a button of the ad test scene and
/// makes one call on the ad controller; with no controller alive, every one does nothing. While
/// the panel is enabled it mirrors the process's log into `debugText`, so that the ad layer's
/// lines can be read on the device: only the latest message shows.
///
/// The views the panel puts up belong to it: when it is disabled (the player leaves the test
/// scene) it hides each view it showed and did not hide since, the banner and the MREC view, so
/// that none stays over the screens that follow. A view the game showed itself is left alone.
///
/// Main thread only. A log line written on another thread reaches the view on the main thread,
/// at the start of the next frame.
class TestingAds : public engine::Component {
  public:
    /// The on-screen log view; when none, the mirror does nothing.
    engine::Ref<builtins::Text> debugText;

    /// Put before each message in the view.
    static constexpr const char* kLogSeparator = "\n======================================\n";
    /// Bytes of one message the view shows at most; the rest is cut, so that one huge line
    /// (a dump of remote values, say) cannot make the view's text grow without bound.
    static constexpr std::size_t kMaxShownBytes = 1024;

    static void Describe(engine::TypeRegistry::Builder<TestingAds>& t);

    // Views: the banner (BANNER and ADAPTIVE) and the MREC view (NATIVE). Hide and Destroy both
    // take the view off the screen; a later Show puts it up again.
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ShowAdaptiveBanner();
    void HideAdaptiveBanner();
    void DestroyAdaptiveBanner();
    void ShowNativeBanner();
    void HideNativeBanner();
    void DestroyNativeBanner();
    /// Empty operations: the idle MREC has no ad behind it.
    void ShowIdleNativeBanner();
    void HideIdleNativeBanner();

    // Full-screen ads, shown with the placements "interstitial_test" and "reward_test".
    void RequestStaticAd();
    void ShowStaticAd();
    void RequestInterstitilAd();
    void ShowInterstitilAd();
    /// Asks for a rewarded load only while no rewarded ad can be shown.
    void RequestRewardedAd();
    void ShowRewardedAd();
    void RequestRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();

    /// The rate-prompt hook of the ad controller.
    void ShowRateUs();
    /// Logs whether a rewarded ad could be shown now; shows nothing.
    void CheckAndShowRewardedAd();

    /// The log mirror: the view's text becomes kLogSeparator followed by `logString` (at most
    /// kMaxShownBytes of it). The stack trace and the type are not shown.
    void ShowLogsOnText(const std::string& logString, const std::string& stackTrace,
                        engine::LogType type);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    /// Writes the view on the main thread.
    void ShowOnMainThread(const std::string& logString);

    /// Hides the views the panel has up (see the class comment).
    void HideShownViews();

    /// Whether the panel's banner (either kind) and MREC view are up by its own Show press.
    bool bannerShown_ = false;
    bool mrecShown_ = false;
    engine::Log::Listener mirror_;
    /// The thread the panel was enabled on: the main thread.
    std::thread::id mainThread_;
    engine::Ref<TestingAds> self_;
};

}  // namespace prompts
