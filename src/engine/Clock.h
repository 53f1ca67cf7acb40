#pragma once

#include "engine/DateTime.h"

namespace engine {

/// The one source of time. The engine samples it once per frame; nothing else reads the wall
/// clock. Real in the app, virtual in tests and in the headless runner.
class ClockSource {
  public:
    virtual ~ClockSource() = default;
    /// Seconds since the process (or the clock) started; never goes back.
    virtual double RealSeconds() const = 0;
    /// The local date-time now.
    virtual DateTime LocalNow() const = 0;
};

/// The machine's clocks: a monotonic clock for durations and the system clock, in the local
/// time zone, for "now".
class RealClock final : public ClockSource {
  public:
    RealClock();
    double RealSeconds() const override;
    DateTime LocalNow() const override;

  private:
    long long startNs_;
};

/// A clock that moves only when told. Its date-time starts at a fixed local moment so that a
/// seeded run is the same every time.
class VirtualClock final : public ClockSource {
  public:
    explicit VirtualClock(DateTime start = DateTime::FromCivil(2026, 1, 1, 12, 0, 0.0))
        : start_(start) {}
    double RealSeconds() const override { return seconds_; }
    DateTime LocalNow() const override { return start_.AddSeconds(seconds_); }

    /// Moves time forward; a negative or non-finite step is ignored.
    void Advance(double seconds);

  private:
    DateTime start_;
    double seconds_ = 0.0;
};

}  // namespace engine
