#pragma once

#include "engine/Clock.h"
#include "engine/FrameListener.h"

namespace app {

/// Stands in for a frame listener and forwards its calls, measuring the real time its fixed
/// steps take: the physics figure of the stats overlay. Register it in place of the listener
/// it wraps. Main thread only.
class TimedFrameListener final : public engine::FrameListener {
  public:
    /// `inner` and `clock` outlive this.
    TimedFrameListener(engine::FrameListener& inner, const engine::ClockSource& clock)
        : inner_(inner), clock_(clock) {}

    void EarlyFrame(engine::Engine& engine) override { inner_.EarlyFrame(engine); }
    void FixedStep(engine::Engine& engine, float dt) override {
        const double start = clock_.RealSeconds();
        inner_.FixedStep(engine, dt);
        spent_ += clock_.RealSeconds() - start;
    }
    void LateFrame(engine::Engine& engine) override { inner_.LateFrame(engine); }

    /// Seconds spent in fixed steps since the last call.
    double TakeSeconds() {
        const double spent = spent_;
        spent_ = 0.0;
        return spent;
    }

  private:
    engine::FrameListener& inner_;
    const engine::ClockSource& clock_;
    double spent_ = 0.0;
};

}  // namespace app
