#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/FrameListener.h"

namespace engine {
class Engine;
}  // namespace engine

namespace platform::sim {

/// The delays of the simulated SDKs, on the engine's clock: a call is due after some seconds of
/// real time (the virtual clock in tests and headless runs), never in the frame that asked for
/// it, and is then posted to the main thread, as a real SDK posts its answers. Due calls run in
/// the order they fall due, ties in the order they were asked for.
///
/// Main thread only. It registers itself as a frame listener of `engine` and must be destroyed
/// before the engine.
class SimTimers final : public engine::FrameListener {
  public:
    explicit SimTimers(engine::Engine& engine);
    ~SimTimers() override;
    SimTimers(const SimTimers&) = delete;
    SimTimers& operator=(const SimTimers&) = delete;

    engine::Engine& engine() const { return engine_; }

    /// Posts `call` to the main thread once `seconds` of real time have passed.
    void After(double seconds, std::function<void()> call);
    std::size_t PendingCount() const { return pending_.size(); }

    void EarlyFrame(engine::Engine& engine) override;

  private:
    struct Pending {
        double due = 0.0;
        std::int64_t askedInFrame = 0;
        std::uint64_t order = 0;
        std::function<void()> call;
    };

    engine::Engine& engine_;
    std::vector<Pending> pending_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace platform::sim
