#pragma once

#include <cstdint>

namespace app {

class Game;

/// A hash of the state a frame leaves the game in: the frame count, the game and real seconds
/// of the frame, the time scale, the active scene, the saved level counter, the primary
/// pointer, the number of the ad layer's last timeline entry (every SDK call, notification and
/// decision counts), and the name, active flag and local pose of every live object. Two runs
/// that played the same have equal hashes frame by frame; the first frame where they differ is
/// where one went another way (a capture's checkpoints, RunReplay).
std::uint64_t GameStateHash(Game& game);

}  // namespace app
