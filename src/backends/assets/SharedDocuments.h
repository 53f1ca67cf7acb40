#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::serial {
class SceneDocument;
}

namespace platform {

/// Asset files read once, and scene and template files parsed and checked once, for every
/// FileResourceLoader of the process, while it is switched on: a process that makes game after
/// game from one assets folder that does not change meanwhile (a what-if run's worker) reads each
/// file once rather than once per game. Off by default: a game reads its files as it loads them,
/// so that a file changed between two games is read afresh. Only documents that parsed and
/// checked are kept as documents; a file that did not is parsed again (and reported) by every
/// loader. The documents are immutable and hold no reference to a loader or an engine; a
/// material or a clip is made afresh from the bytes at each load. Safe on any thread.
class SharedDocuments {
  public:
    struct Entry {
        std::shared_ptr<const engine::serial::SceneDocument> document;
        /// The asset paths the file names (what a read-ahead reads with it).
        std::vector<std::string> assetPaths;
    };

    /// Switches the sharing on or off; off forgets what is kept.
    static void SetEnabled(bool enabled);
    static bool Enabled();
    /// The document kept for `file`; none when there is none or the sharing is off.
    static std::optional<Entry> Find(const std::filesystem::path& file);
    /// Keeps `entry` for `file` while the sharing is on.
    static void Keep(const std::filesystem::path& file, Entry entry);

    /// The bytes of `file` as `read` reads them (none: it cannot be read): while the sharing is
    /// on, read once and kept (the materials and clips, whose loads make fresh assets of them);
    /// otherwise read every time.
    using Reader = std::function<std::optional<std::string>(const std::filesystem::path&)>;
    static std::optional<std::string> Bytes(const std::filesystem::path& file, const Reader& read);
    /// Whether `file` is a regular file: while the sharing is on, looked at once.
    static bool IsRegularFile(const std::filesystem::path& file);
};

}  // namespace platform
