#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "support/LogCapture.h"

namespace testing_support {

/// An engine on a virtual clock. Frame() advances the clock by one step and runs a frame.
class EngineFixture : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    EngineFixture() : engine_(std::make_unique<engine::Engine>(MakeConfig(clock_))) {}

    static engine::EngineConfig MakeConfig(const engine::VirtualClock& clock) {
        engine::EngineConfig config;
        config.clock = &clock;
        config.seed = 7;
        return config;
    }

    /// Objects are destroyed here, while the fixture's members still live.
    void TearDown() override { engine_->Shutdown(); }

    engine::Engine& engine() { return *engine_; }

    void Frame(double seconds = kFrame) {
        clock_.Advance(seconds);
        engine_->Tick();
    }
    void Frames(int count, double seconds = kFrame) {
        for (int i = 0; i < count; ++i) {
            Frame(seconds);
        }
    }
    /// Runs frames until `seconds` of real time have passed on the virtual clock.
    void RunFor(double seconds, double step = kFrame) {
        const double end = clock_.RealSeconds() + seconds - 1e-9;
        while (clock_.RealSeconds() < end) {
            Frame(step);
        }
    }

    engine::VirtualClock clock_;
    LogCapture log_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
