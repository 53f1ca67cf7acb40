#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace app {

/// The files that set up the sandboxes standing in for a phone and the remote-configuration
/// backend: the device profile of --device and the remote-configuration file.
///
/// Shipped ones are in the "sandbox" folder that FindShipped finds (the installed
/// share/webgrab folder, next to the program or above it, else the source tree the program was
/// built from): "sandbox/devices/NAME.json" and "sandbox/remote-config/NAME.json".
struct SandboxFiles {
    /// The folder of the shipped files inside the sandbox folder.
    static constexpr const char* kDevicesFolder = "devices";
    static constexpr const char* kRemoteFolder = "remote-config";
    /// The remote-configuration file of the data folder, used without --remote.
    static constexpr const char* kRemoteFileName = "remote-config.json";
    /// The shipped variant used when neither --remote nor the data folder's file is there.
    static constexpr const char* kDefaultVariant = "default";

    /// The device profile; empty: the machine's own figures.
    std::filesystem::path deviceProfile;
    /// The remote-configuration file; empty: none (fetches succeed with no values).
    std::filesystem::path remoteConfig;
    /// Where the remote-configuration file came from, for the start line: "variant gap2",
    /// "the data folder's remote-config.json", "the shipped default variant".
    std::string remoteSource;
};

/// The shipped "sandbox" folder; empty when there is none.
std::filesystem::path FindShippedSandboxDir();

/// The names of the .json files in `folder`, without ".json", sorted; empty when none.
std::vector<std::string> SandboxNames(const std::filesystem::path& folder);

/// The files that --device and --remote of `options` name, with `dataDir` the run's data
/// folder: a --device name is a shipped profile, a --device path ending in ".json" is that
/// file; --remote NAME is "remote-config/NAME.json" of the data folder, else the shipped
/// variant; without --remote, the data folder's "remote-config.json", else the shipped default
/// variant, else none. None, with `error` set to what is wrong and the names that would do,
/// when a profile or a variant cannot be found or a name is not a sandbox name.
std::optional<SandboxFiles> FindSandboxFiles(const Options& options,
                                             const std::filesystem::path& dataDir,
                                             std::string& error);

}  // namespace app
