#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace engine {

/// A local date-time with microsecond resolution, counted from 0001-01-01 00:00:00. MinValue is
/// the earliest representable moment; adding seconds saturates instead of overflowing.
class DateTime {
  public:
    constexpr DateTime() = default;
    static constexpr DateTime MinValue() { return DateTime(0); }
    /// Local calendar fields; month 1..12, day 1..31.
    static DateTime FromCivil(int year, int month, int day, int hour, int minute, double second);

    std::int64_t Microseconds() const { return us_; }
    DateTime AddSeconds(double seconds) const;
    /// Seconds from `earlier` to this.
    double SecondsSince(DateTime earlier) const;

    /// "MM/DD/YYYY HH:MM:SS", the default date-time text of the platform.
    std::string ToString() const;

    auto operator<=>(const DateTime&) const = default;

  private:
    explicit constexpr DateTime(std::int64_t us) : us_(us) {}
    std::int64_t us_ = 0;
};

}  // namespace engine
