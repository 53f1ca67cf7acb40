#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/WindowActions.h"
#include "engine/DateTime.h"

namespace app {

/// One file a run read, by where it was: its path (inside the data folder, relative to it) and
/// its bytes.
struct CapturedFile {
    std::string path;
    std::string bytes;
};

/// The primary pointer as a frame took it, from that frame on (docs/replay.md).
struct CapturedPointer {
    std::int64_t frame = 0;
    float x = 0.0f;
    float y = 0.0f;
    bool down = false;
};

/// The window's drawable and the part of it the UI is laid out on, from that frame on.
struct CapturedViewport {
    std::int64_t frame = 0;
    int width = 0;
    int height = 0;
    float top = 0.0f;
    float bottom = 0.0f;
};

/// A window's action, done before that frame's engine frame.
struct CapturedAction {
    std::int64_t frame = 0;
    WindowAction action = WindowAction::AdClose;
};

/// A remote value the player set in the window's ad inspector, before the frame's actions.
struct CapturedRemoteEdit {
    std::int64_t frame = 0;
    std::string key;
    std::string text;
};

/// Everything a run depended on, and what it came to: the document that --capture writes and
/// --replay reads, one JSON object whose "webgrabCapture" member is its version (kVersion);
/// docs/replay.md describes each member. Frames are counted as the engine counts them, the
/// first frame 1.
struct CaptureDocument {
    static constexpr int kVersion = 1;

    /// A headless run replays through the headless runner with its own options; a window run
    /// replays its frames: their seconds, the pointer, the viewport and the window's actions.
    enum class Kind { Headless, Window };
    Kind kind = Kind::Headless;
    /// The program that captured it ("webgrab 0.1.0 (commit)"), for the reader.
    std::string program;
    Options options;
    /// Where the run's clock started (the virtual clock's date-time), "MM/DD/YYYY HH:MM:SS".
    std::string startTime;
    /// The data folder's files at the start (the saved progress, the settings files), paths
    /// relative to it.
    std::vector<CapturedFile> dataFolder;
    /// The device profile of --device, as read (path: where it was).
    std::optional<CapturedFile> deviceProfile;
    /// Without --device: the machine's figures the run started with, as a device profile.
    std::optional<std::string> machineDevice;
    /// The remote-configuration document the run's backend answered from (path: where it was).
    std::optional<CapturedFile> remoteConfig;

    /// Window runs: each frame's seconds, frame 1 first.
    std::vector<double> frameSeconds;
    std::vector<CapturedPointer> pointer;
    std::vector<CapturedViewport> viewports;
    std::vector<CapturedAction> actions;
    std::vector<CapturedRemoteEdit> remoteEdits;

    /// The game's state hash (GameStateHash) after each frame, frame 1 first.
    std::vector<std::uint64_t> checkpoints;
    /// The frames the run played and its final state hash: the summary's when the headless
    /// bot played (botStateHash), else the last checkpoint.
    std::int64_t frames = 0;
    std::uint64_t stateHash = 0;
    std::optional<std::uint64_t> botStateHash;

    /// Writes the document to `file`, replacing it; false, with `error` set, when it cannot.
    bool Write(const std::filesystem::path& file, std::string& error) const;
    /// The document in `file`; none, with `error` saying what is wrong (missing, unreadable,
    /// not a capture, another version, a member that does not read) and what to do.
    static std::optional<CaptureDocument> Read(const std::filesystem::path& file,
                                               std::string& error);
};

/// The date-time of a capture's start time text ("MM/DD/YYYY HH:MM:SS", as
/// engine::DateTime::ToString writes it); none for another text.
std::optional<engine::DateTime> ReadStartTime(const std::string& text);

/// A hash as the capture writes it: 16 hex digits.
std::string HashText(std::uint64_t hash);

}  // namespace app
