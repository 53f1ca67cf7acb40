// What the full-screen formats share: the show on screen and the guard against a lost close.

#include <string>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace ads {

FullScreenShow& AdController::ShowOf(platform::AdFormat format) {
    switch (format) {
        case platform::AdFormat::Rewarded:
            return rewardedShow;
        case platform::AdFormat::AppOpen:
            return appOpenShow;
        default:
            return interstitialShow;
    }
}

void AdController::BeginFullScreenShow(platform::AdFormat format) {
    FullScreenShow& show = ShowOf(format);
    show.Begin(engine().time().frameRealtime());
    StartSequence(WatchForLostClose(format, show.serial()));
}

bool AdController::IsShowOnScreen(platform::AdFormat format, const platform::AdInfo& info) {
    FullScreenShow& show = ShowOf(format);
    if (!show.Claims(info.showId)) {
        return false;
    }
    show.NoteReport(engine().time().frameRealtime());
    return true;
}

engine::Task AdController::WatchForLostClose(platform::AdFormat format, std::uint64_t serial) {
    // NOTE: some networks lose the close. Without this the game would stay muted, the screen
    // would stay taken (AdConstants::resumeFromAds) and no full-screen ad would show again. The
    // wait is long because an ad may sit on screen while the player is in the store it links to.
    FullScreenShow& show = ShowOf(format);
    double wait = kLostCloseSeconds;
    for (;;) {
        co_await engine::WaitForSecondsRealtime{wait};
        if (!show.showing() || show.serial() != serial) {
            co_return;
        }
        const double quiet = engine().time().frameRealtime() - show.lastReport();
        if (quiet >= kLostCloseSeconds) {
            break;
        }
        wait = kLostCloseSeconds - quiet;
    }
    switch (format) {
        case platform::AdFormat::Rewarded:
            engine::Log::Info(
                "-------- Rewarded ad left the screen without its close report --------");
            EndRewardedShow(false);
            break;
        case platform::AdFormat::AppOpen:
            engine::Log::Info(
                "=============> App Open Ads left the screen without its close "
                "report <===============");
            EndAppOpenShow();
            break;
        default:
            engine::Log::Info(
                "-------- Interstitial left the screen without its close report --------");
            EndInterstitialShow();
            break;
    }
}

void AdController::LogIgnoredNotification(const std::string& what) {
    engine::Log::Info("-------- " + what + " for no show of ours on screen: ignored --------");
}

}  // namespace ads
