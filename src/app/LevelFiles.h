#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

/// The level template files that the gameplay scene of the assets folder `assets` lists (its
/// LevelManager's LevelsPath followed by 0 .. maxLevels - 1, each a ".json" file) and that the
/// folder lacks, as paths inside it ("LevelPrefabs/Level1.json"), in order. The game cannot
/// play a level whose template is gone, so the folder is refused for them at start. Empty when
/// the scene cannot be read or names no levels: its load reports that.
std::vector<std::string> MissingLevelFiles(const std::filesystem::path& assets);

}  // namespace app
