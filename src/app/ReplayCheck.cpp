/*
 * Checks a replayed run against its capture and keeps the first difference it meets. The per-frame
 * step pairs the n-th call with the n-th checkpoint, so it must run exactly once for each frame.
 * The closing step looks at the length and the final hash only if no frame differed, then prints
 * the verdict and turns it into the exit code.
 */
#include "app/ReplayCheck.h"

#include <cstdio>

#include "app/ExitCodes.h"
#include "app/Game.h"
#include "app/GameStateHash.h"

namespace app {
namespace {

std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

void ReplayCheck::AfterFrame(Game& game) {
    const std::size_t index = static_cast<std::size_t>(frames_);
    ++frames_;
    // The first divergence stands: later frames usually differ as a consequence, and recording
    // them would hide where it began.
    if (divergedAt_) {
        return;
    }
    const std::int64_t frame = game.engine().time().frameCount();
    const double seconds = game.engine().time().time();
    // This comes before the lookup below: with 100 checkpoints the 101st frame has index 100,
    // which is past the end.
    if (index >= capture_.checkpoints.size()) {
        divergedAt_ = frame;
        divergence_ = "the capture ended after " + std::to_string(capture_.checkpoints.size()) +
                      " frames and the replay played on (game time " + Fixed(seconds) + " s)";
        return;
    }
    const std::uint64_t hash = GameStateHash(game);
    if (hash != capture_.checkpoints[index]) {
        divergedAt_ = frame;
        divergence_ = "game time " + Fixed(seconds) + " s: state hash " + HashText(hash) +
                      ", captured " + HashText(capture_.checkpoints[index]);
    }
}

// Both lists are in frame order, so the first match from the back is the latest input. With
// pointer entries at frames 3, 10 and 40, asking for frame 12 gives the one at 10. The result is
// empty when neither list has an entry that early.
std::string ReplayCheck::InputsUpTo(std::int64_t frame) const {
    std::string text;
    for (auto it = capture_.pointer.rbegin(); it != capture_.pointer.rend(); ++it) {
        if (it->frame <= frame) {
            char line[128];
            std::snprintf(line, sizeof line, "the pointer %s at (%.1f, %.1f) from frame %lld",
                          it->down ? "down" : "up", static_cast<double>(it->x),
                          static_cast<double>(it->y), static_cast<long long>(it->frame));
            text += line;
            break;
        }
    }
    for (auto it = capture_.actions.rbegin(); it != capture_.actions.rend(); ++it) {
        if (it->frame <= frame) {
            // The separator is needed only when a pointer entry was found before this one.
            text += (text.empty() ? "" : ", ") + std::string(ToString(it->action)) + " at frame " +
                    std::to_string(it->frame);
            break;
        }
    }
    return text.empty() ? text : "; the capture's last inputs up to it: " + text;
}

int ReplayCheck::Finished(Game& game, std::optional<std::uint64_t> botStateHash) {
    const std::uint64_t hash = botStateHash ? *botStateHash : GameStateHash(game);
    if (!divergedAt_ && frames_ < capture_.frames) {
        // Names the first frame the capture has and the replay lacks: if the engine stopped at
        // frame 90, this is 91.
        divergedAt_ = game.engine().time().frameCount() + 1;
        divergence_ = "the replay ended after " + std::to_string(frames_) +
                      " frames, the capture played " + std::to_string(capture_.frames);
    }
    // Reached with every checkpoint matched. A bot's summary hash is compared with a checkpoint
    // nowhere else, so a difference in it shows up only here.
    if (!divergedAt_ && hash != capture_.stateHash) {
        divergedAt_ = game.engine().time().frameCount();
        divergence_ = "the end: every frame matched, the final state hash did not";
    }
    if (!divergedAt_) {
        std::printf("replay: the same run as captured: %lld frames, state hash %s (captured %s)\n",
                    static_cast<long long>(frames_), HashText(hash).c_str(),
                    HashText(capture_.stateHash).c_str());
        std::fflush(stdout);
        return kSuccessExitCode;
    }
    std::printf(
        "replay: went another way than the capture at frame %lld (%s)%s; state hash %s at the "
        "end, captured %s\n",
        static_cast<long long>(*divergedAt_), divergence_.c_str(), InputsUpTo(*divergedAt_).c_str(),
        HashText(hash).c_str(), HashText(capture_.stateHash).c_str());
    std::fflush(stdout);
    return kReplayDivergedExitCode;
}

}  // namespace app
