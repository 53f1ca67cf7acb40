/*
 * Switches a simulated device's network off and on as game time passes. The constructor turns the
 * spells into start and end times, and Apply draws the due changes from GameTimeSpans one by one,
 * passing each to the log and the network switch.
 */
#include "app/OfflineSchedule.h"

#include <limits>
#include <string>

#include "backends/sim/NetworkSwitchDeviceInfo.h"
#include "engine/Log.h"

namespace app {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

std::vector<GameTimeSpans::Span> SpansOf(const std::vector<OfflineSpell>& spells) {
    std::vector<GameTimeSpans::Span> spans;
    spans.reserve(spells.size());
    for (const OfflineSpell& spell : spells) {
        // A spell at 30 for 8 seconds becomes 30 to 38; one without a duration ends at infinity,
        // which no game time reaches.
        spans.push_back({spell.at, spell.duration ? spell.at + *spell.duration : kForever});
    }
    return spans;
}

}  // namespace

OfflineSchedule::OfflineSchedule(const std::vector<OfflineSpell>& spells)
    : spans_(SpansOf(spells)) {}

int OfflineSchedule::Apply(platform::sim::NetworkSwitchDeviceInfo& network, double time) {
    int changes = 0;
    // One frame can bring several changes, so it asks again until None comes back.
    for (auto change = spans_.Next(time); change != GameTimeSpans::Change::None;
         change = spans_.Next(time), ++changes) {
        if (change == GameTimeSpans::Change::Begins) {
            const double to = spans_.current().to;
            engine::Log::Info("The device loses its network at " + FormatSeconds(time) +
                              (to == kForever ? std::string(" for the rest of the run")
                                              : " until " + FormatSeconds(to)));
            network.SetOffline(true);
        } else {
            engine::Log::Info("The device has its network back at " + FormatSeconds(time));
            network.SetOffline(false);
        }
    }
    return changes;
}

}  // namespace app
