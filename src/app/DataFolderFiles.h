#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/CaptureDocument.h"

namespace app {

/// The files of the data folder `dir` that a run reads (the saved progress, the settings
/// files, the remote-configuration variants; in any folder under it), paths relative to `dir`,
/// sorted. Left out: what a run only writes (the lock, the SDK record files, screenshots) and the
/// files of `leaveOut` (a capture or a report written there). Empty when the folder does not exist
/// yet.
std::vector<CapturedFile> ReadDataFolderFiles(const std::filesystem::path& dir,
                                              const std::vector<std::filesystem::path>& leaveOut);

/// Writes `files` into the folder `dir`, making the folders they need. False, with `error`
/// set, when one cannot be written or its path leads out of `dir` (absolute, or with "..").
bool WriteDataFolderFiles(const std::filesystem::path& dir, const std::vector<CapturedFile>& files,
                          std::string& error);

}  // namespace app
