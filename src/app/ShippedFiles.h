#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace app {

/// The running program's file (/proc/self/exe, links resolved); empty when it cannot be read.
std::filesystem::path RunningProgram();

/// The folders that may hold the files the game ships with ("assets", "sandbox", "fonts"), in
/// the order they are tried, for the program file `program`:
/// - the installed layout's data folder for the program's bin folder (`<prefix>/share/webgrab`
///   for `<prefix>/bin/webgrab`), so that an installed copy uses its own files wherever it is
///   installed and whatever the working folder;
/// - the program's own folder and every folder above it (a build tree inside the source tree);
/// - the source tree the program was built from (a build tree elsewhere).
/// An empty `program` leaves out the first two.
std::vector<std::filesystem::path> ShippedRoots(const std::filesystem::path& program);

/// The first `root / name` of ShippedRoots(program) that `holds` accepts; empty when none does.
std::filesystem::path FindShipped(const std::filesystem::path& program,
                                  const std::filesystem::path& name,
                                  const std::function<bool(const std::filesystem::path&)>& holds);

}  // namespace app
