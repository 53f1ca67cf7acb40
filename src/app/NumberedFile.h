#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// Writes `bytes` to a new file `prefix` + N + `extension` in `folder` ("webgrab-3.png"), N one
/// more than the highest of such files already there (1 in a folder without one). Never
/// replaces a file: the file is created exclusively, and when one of that name appears
/// meanwhile the next number is taken. Returns the file written, or none with `error` saying
/// why (the folder is missing or not writable, the disk is full).
std::optional<std::filesystem::path> WriteNumberedFile(const std::filesystem::path& folder,
                                                       const std::string& prefix,
                                                       const std::string& extension,
                                                       const std::vector<std::uint8_t>& bytes,
                                                       std::string& error);

}  // namespace app
