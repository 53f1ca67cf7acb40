#pragma once

#include <filesystem>

namespace app {

/// The folder, inside the user's data folder, that holds everything webgrab keeps between runs.
inline constexpr const char* kDataFolderName = "webgrab";

/// The user's data folder for webgrab, without touching the disk: `overrideDir` when it is not
/// empty (the `--data-dir` option; a relative folder is taken from the working folder), else
/// `$XDG_DATA_HOME/webgrab` when XDG_DATA_HOME holds an absolute path, else
/// `$HOME/.local/share/webgrab`. An empty or relative XDG_DATA_HOME is ignored, as the XDG base
/// directory rules ask. Throws std::runtime_error, saying how to fix it, when neither variable
/// gives a folder.
std::filesystem::path ResolveDataDir(const std::filesystem::path& overrideDir = {});

/// ResolveDataDir, then creates the folder and its parents when they are missing. Throws
/// std::runtime_error naming the folder, the reason and the fix when it cannot be created or a
/// file of that name is in the way.
std::filesystem::path PrepareDataDir(const std::filesystem::path& overrideDir = {});

}  // namespace app
