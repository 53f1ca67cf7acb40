#include "app/AdBreakLines.h"

#include <string_view>
#include <utility>

#include "adpolicy/AdConstants.h"
#include "engine/Services.h"
#include "gameplay/LevelManager.h"
#include "platform/PrefsStore.h"

namespace app {
namespace {

/// The facade's log line of a completion event: "QZ_" and the event.
constexpr std::string_view kCompletionEvent = "QZ_Level_";
constexpr std::string_view kRefused = "-------- Interstitial Ad is not ready yet --------";
/// The sandbox network's record of a show asked for by the level-complete ad break.
constexpr std::string_view kShowCall = "\"call\":\"ShowInterstitial\"";
constexpr std::string_view kLevelCompletePlacement = "\"placement\":\"LevelComplete\"";
/// The sandbox network's record of the readiness query that the show asks first.
constexpr std::string_view kReadyCall = "\"call\":\"IsInterstitialReady\"";
constexpr std::string_view kReady = "\"ready\":true";

}  // namespace

AdBreakLines::AdBreakLines(const engine::Services& services, LineSink print)
    : services_(services),
      print_(std::move(print)),
      listener_(engine::Log::Listener::Bind<&AdBreakLines::OnLog>(this)) {
    engine::Log::MessageReceived().Subscribe(listener_);
}

AdBreakLines::~AdBreakLines() {
    engine::Log::MessageReceived().Unsubscribe(listener_);
}

void AdBreakLines::OnLog(const std::string& text, const std::string& /*stackTrace*/,
                         engine::LogType /*type*/) {
    if (text.find(kReadyCall) != std::string::npos) {
        lastReady_ = text.find(kReady) != std::string::npos;
    } else if (text.rfind(kCompletionEvent, 0) == 0) {
        print_("event: " + text.substr(3));
    } else if (text == kRefused) {
        print_("ad break: level " + std::to_string(CompletedLevel()) +
               " asks for an interstitial: refused (" + RefusalReason() + ")");
    } else if (text.find(kShowCall) != std::string::npos &&
               text.find(kLevelCompletePlacement) != std::string::npos) {
        print_("ad break: level " + std::to_string(CompletedLevel()) +
               " asks for an interstitial: shown");
    }
}

int AdBreakLines::CompletedLevel() const {
    platform::PrefsStore* prefs = services_.Get<platform::PrefsStore>();
    return gameplay::LevelManager::PlayedLevelNum(
        prefs ? prefs->GetInt(gameplay::LevelManager::kCurrentLevelKey, 0) : 0);
}

std::string AdBreakLines::RefusalReason() const {
    using adpolicy::AdConstants;
    if (!AdConstants::shouldDisplayAds()) {
        return "ads are off for this user";
    }
    if (!AdConstants::showInterstitialAd) {
        return "interstitials are off by the device policy";
    }
    if (!lastReady_) {
        return "none loaded yet";
    }
    return "paced: fewer than " + std::to_string(AdConstants::adDelay) +
           " s since the start or the last full-screen ad";
}

}  // namespace app
