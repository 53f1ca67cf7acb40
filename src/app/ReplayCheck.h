#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/CaptureDocument.h"
#include "app/RunWatch.h"

namespace app {

/// Compares a replayed run with its capture frame by frame: the game's state hash after each
/// frame with the capture's checkpoint, then the number of frames and the final state hash.
/// At the end it prints one line: that the replay matched, with the final state hash and the
/// captured one, or at which frame it first went another way (its game time, the two hashes,
/// and the capture's last pointer change and window action up to that frame). `capture`
/// outlives it. Main thread only.
class ReplayCheck final : public RunWatch {
  public:
    explicit ReplayCheck(const CaptureDocument& capture) : capture_(capture) {}

    void Started(Game&) override {}
    void AfterFrame(Game& game) override;
    /// Prints the line; kReplayDivergedExitCode when the run went another way, else 0.
    int Finished(Game& game, std::optional<std::uint64_t> botStateHash) override;

    /// The frame where the replay first went another way; none while it has not.
    std::optional<std::int64_t> divergedAt() const { return divergedAt_; }

  private:
    /// The capture's last inputs up to `frame`, for the line that names the divergence.
    std::string InputsUpTo(std::int64_t frame) const;

    const CaptureDocument& capture_;
    std::int64_t frames_ = 0;
    std::optional<std::int64_t> divergedAt_;
    std::string divergence_;
};

}  // namespace app
