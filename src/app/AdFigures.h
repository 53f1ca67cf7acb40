#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ads/AdController.h"
#include "engine/Clock.h"
#include "platform/MediationSdk.h"

namespace app {

/// The run's advertising figures, counted from the mediation SDK's notifications: per format the
/// requests (every load is answered once, by a loaded or a load-failed notification, and a view's
/// refresh is a request of its own), fills (loaded), shows (displayed; for a view, each ad that
/// paid, as a view reports no display), closes (hidden), rewards the network granted and revenue
/// paid; and the time between one full-screen ad's start and the next one's. Beside them, from
/// the ad controller's decisions (ads::AdController::SubscribeAdDecisionMethod): the
/// opportunities per format (every decision but a deferral, which is decided again later),
/// those the controller showed, and the refusals by reason code.
/// Subscribes on construction and unsubscribes on destruction; `sdk` and `clock` outlive it.
class AdFigures {
  public:
    struct Format {
        int requests = 0;
        int fills = 0;
        int shows = 0;
        int closes = 0;
        int rewards = 0;
        double revenue = 0.0;
        /// Decisions at an opportunity of this format, deferrals left out.
        int opportunities = 0;
        /// Those decided "shown".
        int shown = 0;
        /// Those refused, by reason code (ads::ToCode).
        std::map<std::string, int> refusals;
    };

    AdFigures(platform::MediationSdk& sdk, const engine::ClockSource& clock);
    ~AdFigures();
    AdFigures(const AdFigures&) = delete;
    AdFigures& operator=(const AdFigures&) = delete;

    const Format& of(platform::AdFormat format) const {
        return formats_[static_cast<std::size_t>(format)];
    }
    /// Seconds from each full-screen ad's start to the next one's, in order.
    const std::vector<double>& fullScreenGaps() const { return gaps_; }
    /// The median of fullScreenGaps; 0 without gaps.
    double GapMedian() const;
    /// Real seconds of `clock` since this was made.
    double RunSeconds() const { return clock_.RealSeconds() - startSeconds_; }

    /// The "ads:" lines of the SDK's figures: one per format (Line), then the gaps between
    /// full-screen ads (GapsLine).
    std::vector<std::string> Lines() const;
    /// "ads: Interstitial requests 2, fills 1, shows 1, closes 1, rewards 0, revenue $0.002000".
    std::string Line(platform::AdFormat format) const;
    /// "ads: between full-screen ads: min 20.00 s, median 30.00 s over 3 gaps".
    std::string GapsLine() const;

  private:
    static constexpr std::size_t kFormats = 5;

    /// The handlers subscribed for one format: each knows its format, whatever label the
    /// ad-info record carries.
    struct Handlers {
        platform::AdInfoHandler loaded;
        platform::AdLoadFailedHandler loadFailed;
        platform::AdInfoHandler displayed;
        platform::AdInfoHandler hidden;
        platform::AdInfoHandler revenuePaid;
    };

    /// False when `info` is the second notification of its kind for the show it names (a
    /// duplicate, or one heard again after the show ended): a show counts once, and a
    /// repeated start is no gap between two ads. `last` holds each format's last show id.
    static bool FirstOfShow(std::array<std::uint64_t, kFormats>& last, platform::AdFormat format,
                            const platform::AdInfo& info);
    void OnDisplayed(platform::AdFormat format);
    void OnDecision(const ads::AdDecision& decision);
    void Subscribe(platform::AdFormat format, bool subscribe);

    platform::MediationSdk& sdk_;
    const engine::ClockSource& clock_;
    std::array<Format, kFormats> formats_{};
    std::array<Handlers, kFormats> handlers_;
    std::array<std::uint64_t, kFormats> lastDisplayed_{};
    std::array<std::uint64_t, kFormats> lastHidden_{};
    platform::AdRewardHandler reward_;
    ads::AdController::AdDecisionDelegate decisions_;
    double startSeconds_ = 0.0;
    bool anyFullScreen_ = false;
    double lastFullScreenStart_ = 0.0;
    std::vector<double> gaps_;
};

}  // namespace app
