#pragma once

#include <string>

namespace app::simulate {

/// The mkdtemp pattern of a what-if run's work folder (the players' data folders): in
/// /dev/shm, memory, where that is a folder this process can write, else in /tmp.
std::string WorkFolderPattern();

}  // namespace app::simulate
