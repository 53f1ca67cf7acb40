#include "app/OfflineSchedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "backends/sim/NetworkSwitchDeviceInfo.h"
#include "support/FakeDeviceInfo.h"
#include "support/LogCapture.h"

namespace {

using platform::NetworkReachability;

/// Runs `spells` frame by frame, 1/60 s a frame, for `seconds` of game time, and returns the
/// game times (to the frame) at which the device's reachability changed.
std::vector<std::pair<double, NetworkReachability>> Changes(std::vector<app::OfflineSpell> spells,
                                                            double seconds) {
    fakes::FakeDeviceInfo phone;
    phone.reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    platform::sim::NetworkSwitchDeviceInfo network(phone);
    app::OfflineSchedule schedule(std::move(spells));
    std::vector<std::pair<double, NetworkReachability>> changes;
    NetworkReachability last = network.InternetReachability();
    double clock = 0.0;
    for (int frame = 0; clock < seconds; ++frame) {
        // As the headless runner does: the time of the frame to come.
        schedule.Apply(network, clock + 1.0 / 60.0);
        clock += 1.0 / 60.0;
        if (network.InternetReachability() != last) {
            last = network.InternetReachability();
            changes.emplace_back(static_cast<double>(std::lround(clock * 60.0)) / 60.0, last);
        }
    }
    return changes;
}

TEST(OfflineScheduleTest, TheNetworkGoesAndComesBackOnTheGameClock) {
    testing_support::LogCapture log;
    using C = std::vector<std::pair<double, NetworkReachability>>;
    constexpr auto kOff = NetworkReachability::NotReachable;
    constexpr auto kOn = NetworkReachability::ReachableViaCarrierDataNetwork;
    EXPECT_EQ(Changes({{2.0, 1.5}}, 10.0), (C{{2.0, kOff}, {3.5, kOn}}));
    // Without a duration it stays off for the rest of the run.
    EXPECT_EQ(Changes({{1.0, std::nullopt}}, 30.0), (C{{1.0, kOff}}));
    // Spells that overlap or touch are one; separate ones are two, in time order.
    EXPECT_EQ(Changes({{5.0, 1.0}, {1.0, 2.0}, {2.5, 1.0}, {3.5, 0.5}}, 10.0),
              (C{{1.0, kOff}, {4.0, kOn}, {5.0, kOff}, {6.0, kOn}}));
    EXPECT_EQ(Changes({{1.0, 1.0}, {1.5, std::nullopt}}, 20.0), (C{{1.0, kOff}}));
    EXPECT_EQ(Changes({}, 5.0), C{});
    // Each change is one information line.
    int lines = 0;
    for (const auto& line : log.Lines()) {
        lines += line.text.rfind("The device ", 0) == 0;
    }
    EXPECT_EQ(lines, 2 + 1 + 4 + 1);
}

}  // namespace
