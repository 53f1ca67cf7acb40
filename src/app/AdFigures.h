#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "platform/MediationSdk.h"

namespace app {

/// The run's advertising figures, counted from the mediation SDK's notifications: per format the
/// requests (every load is answered once, by a loaded or a load-failed notification, and a view's
/// refresh is a request of its own), fills (loaded), shows (displayed; for a view, each ad that
/// paid, as a view reports no display), closes (hidden), rewards the network granted and revenue
/// paid; and the time between one full-screen ad's start and the next one's.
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

    /// The "ads:" lines of the run's end: one per format, then the gaps between full-screen ads.
    std::vector<std::string> Lines() const;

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

    void OnDisplayed(platform::AdFormat format);
    void Subscribe(platform::AdFormat format, bool subscribe);

    platform::MediationSdk& sdk_;
    const engine::ClockSource& clock_;
    std::array<Format, kFormats> formats_{};
    std::array<Handlers, kFormats> handlers_;
    platform::AdRewardHandler reward_;
    bool anyFullScreen_ = false;
    double lastFullScreenStart_ = 0.0;
    std::vector<double> gaps_;
};

}  // namespace app
