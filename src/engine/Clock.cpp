/*
 * Measures elapsed time on the steady clock from the moment of construction and takes the
 * date-time from the system clock, so setting the system time shifts LocalNow but not RealSeconds.
 */
#include "engine/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace engine {
namespace {

long long SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

RealClock::RealClock() : startNs_(SteadyNs()) {}

double RealClock::RealSeconds() const {
    // Subtracting as integers first keeps digits that two large doubles would lose.
    return static_cast<double>(SteadyNs() - startNs_) * 1e-9;
}

DateTime RealClock::LocalNow() const {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The tm holds whole seconds, so the part of now beyond t is added back: 250000 us turns 7 s
    // into 7.25.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch() -
                                                                          std::chrono::seconds(t))
                        .count();
    return DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec + static_cast<double>(us) * 1e-6);
}

void VirtualClock::Advance(double seconds) {
    // One NaN or infinity, once added, would stay in the sum for good.
    if (std::isfinite(seconds) && seconds > 0.0) {
        seconds_ += seconds;
    }
}

}  // namespace engine
