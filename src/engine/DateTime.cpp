/*
 * Holds a date-time as one count of microseconds from 0001-01-01 00:00 and converts to calendar
 * fields only at the edges, FromCivil on the way in and ToString on the way out. The two day
 * conversions are inverses and must keep the same shifts. Arithmetic works on the count alone and
 * knows no time zone.
 */
#include "engine/DateTime.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {
namespace {

constexpr std::int64_t kUsPerSecond = 1'000'000;
constexpr std::int64_t kUsPerDay = 86'400 * kUsPerSecond;

// Days from 0001-01-01 to the given civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Howard Hinnant's algorithm, shifted so that 0001-01-01 is day 0.
    y -= m <= 2 ? 1 : 0;
    // Years run from March here, which puts the leap day last. An era is 400 years, or 146097
    // days; y - 399 makes the division round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since 1 March: January is month 10, so 1 January gives (1530 + 2) / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t daysFrom1970 = era * 146097 + doe - 719468;
    return daysFrom1970 + 719162;
}

void CivilFromDays(std::int64_t days, int& y, int& m, int& d) {
    const std::int64_t z = days - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing: the era's last day, 146096, gives 145999 / 365 =
    // 399, where plain division would give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, double second) {
    const std::int64_t days = DaysFromCivil(year, month, day);
    // Seconds are rounded to whole microseconds and simply added, so 60 carries into the next
    // minute.
    const auto secUs = static_cast<std::int64_t>(std::llround(second * kUsPerSecond));
    return DateTime(days * kUsPerDay + (hour * 3600LL + minute * 60LL) * kUsPerSecond + secUs);
}

DateTime DateTime::AddSeconds(double seconds) const {
    const double delta = seconds * static_cast<double>(kUsPerSecond);
    const double limit = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    const double next = static_cast<double>(us_) + delta;
    // Negated so that NaN lands here too, together with overflow.
    if (!(next < limit)) {
        return DateTime(std::numeric_limits<std::int64_t>::max());
    }
    if (next <= 0.0) {
        return DateTime(0);
    }
    // Added as integers, since a double near 6.4e16, a present-day count, moves in steps of 8 us;
    // next serves only the range checks.
    return DateTime(us_ + static_cast<std::int64_t>(delta));
}

double DateTime::SecondsSince(DateTime earlier) const {
    return static_cast<double>(us_ - earlier.us_) / static_cast<double>(kUsPerSecond);
}

std::string DateTime::ToString() const {
    const std::int64_t days = us_ / kUsPerDay;
    std::int64_t rest = (us_ % kUsPerDay) / kUsPerSecond;
    int y = 0;
    int m = 0;
    int d = 0;
    CivilFromDays(days, y, m, d);
    const int hh = static_cast<int>(rest / 3600);
    rest %= 3600;
    char text[96];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", m, d, y, hh,
                  static_cast<int>(rest / 60), static_cast<int>(rest % 60));
    return text;
}

}  // namespace engine
