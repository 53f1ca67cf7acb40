#pragma once

#include <string>

namespace app::simulate {

/// The mkdtemp pattern of a what-if run's work folder (the players' data folders, written at
/// every launch): in /dev/shm, memory, where that is a folder this process can write, else in
/// /tmp.
std::string WorkFolderPattern();

/// Sets up a worker process of a what-if run, which plays game after game from one assets folder
/// that does not change meanwhile while the workers fill the cores: each asset file read and
/// parsed once for all its games (platform::SharedDocuments), each game's loads run on the main
/// thread (platform::LoadWorker::SetThreadless), and the large blocks that each game makes and
/// frees (the physics world's pools) kept in the heap rather than mapped afresh for each game.
/// None of it changes what a game does. Call once, in the worker, before its first game.
void SetUpWorkerProcess();

}  // namespace app::simulate
