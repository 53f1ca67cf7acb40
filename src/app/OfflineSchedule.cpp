#include "app/OfflineSchedule.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/Log.h"
#include "platform/sim/NetworkSwitchDeviceInfo.h"

namespace app {
namespace {

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

}  // namespace

OfflineSchedule::OfflineSchedule(std::vector<OfflineSpell> spells) {
    std::sort(spells.begin(), spells.end(),
              [](const OfflineSpell& a, const OfflineSpell& b) { return a.at < b.at; });
    for (const OfflineSpell& spell : spells) {
        const double end =
            spell.duration ? spell.at + *spell.duration : std::numeric_limits<double>::infinity();
        if (!spans_.empty() && spell.at <= spans_.back().to) {
            spans_.back().to = std::max(spans_.back().to, end);
        } else {
            spans_.push_back({spell.at, end});
        }
    }
}

int OfflineSchedule::Apply(platform::sim::NetworkSwitchDeviceInfo& network, double time) {
    // A clock that adds up frames of 1/60 s falls a hair short of whole seconds.
    constexpr double kSlack = 1e-9;
    const double gameSeconds = time + kSlack;
    int changes = 0;
    while (next_ < spans_.size()) {
        const Span& span = spans_[next_];
        if (!offline_ && gameSeconds >= span.from) {
            offline_ = true;
            engine::Log::Info("The device loses its network at " + Seconds(time) +
                              (span.to == std::numeric_limits<double>::infinity()
                                   ? std::string(" for the rest of the run")
                                   : " until " + Seconds(span.to)));
            network.SetOffline(true);
            ++changes;
        } else if (offline_ && gameSeconds >= span.to) {
            offline_ = false;
            ++next_;
            engine::Log::Info("The device has its network back at " + Seconds(time));
            network.SetOffline(false);
            ++changes;
        } else {
            break;
        }
    }
    return changes;
}

}  // namespace app
