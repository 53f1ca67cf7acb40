#pragma once

#include <cstdint>
#include <optional>

namespace app {

class Game;

/// What watches a run from the outside, frame by frame: a capture records it (RunCapture), a
/// replay compares it with its capture (RunReplay). The runner calls it on the main thread;
/// `game` is the run's and outlives each call.
class RunWatch {
  public:
    virtual ~RunWatch() = default;
    /// The game is made and its services are in place; its first frame has not run.
    virtual void Started(Game& game) = 0;
    /// After each frame of the run (the engine's frame and what the runner does after it).
    virtual void AfterFrame(Game& game) = 0;
    /// The run is over and its preferences saved; `botStateHash` is the summary's state hash
    /// when the headless bot played. Returns the exit code the watch calls for: 0 when it has
    /// nothing against the run.
    virtual int Finished(Game& game, std::optional<std::uint64_t> botStateHash) = 0;
};

}  // namespace app
