#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/CaptureDocument.h"
#include "app/Options.h"
#include "app/RunWatch.h"
#include "app/WindowActions.h"

namespace app {

/// --capture FILE: records everything a run depends on and writes it to FILE at the end
/// (CaptureDocument, docs/replay.md). Made before the game, it reads then the data folder's
/// files (the starting preferences, the settings files) and the device profile and
/// remote-configuration document that the options name; at the start it takes the machine's
/// device figures when the run has no --device; after each frame it records the primary
/// pointer when it changed and the game's state hash (GameStateHash). A window run tells it
/// too each frame's seconds, its viewport and the window's actions. Everything else a run
/// depends on is a function of these and the seed: the simulated SDKs answer on the run's
/// clock with the seed's random numbers. Main thread only.
class RunCapture final : public RunWatch {
  public:
    /// Reads the files now, as the run will find them.
    RunCapture(const Options& options, CaptureDocument::Kind kind);

    void Started(Game& game) override;
    void AfterFrame(Game& game) override;
    /// Writes the file and prints one line that says where; kRunFailedExitCode, with an error
    /// line, when it could not be written.
    int Finished(Game& game, std::optional<std::uint64_t> botStateHash) override;

    /// A window run, before the engine's frame: how many seconds the frame's clock moves on
    /// and the viewport the game sees (the RenderBackend service).
    void BeforeFrame(Game& game, double seconds);
    /// A window run: `action` was done before the engine's coming frame.
    void Action(Game& game, WindowAction action);
    /// A remote value set in the inspector, applied before the coming frame's actions.
    void RemoteEdit(Game& game, const std::string& key, const std::string& text);

  private:
    CaptureDocument document_;
    std::filesystem::path file_;
    std::optional<CapturedPointer> lastPointer_;
    std::optional<CapturedViewport> lastViewport_;
};

/// The local time now, to the whole second: where a captured window run's clock starts, so
/// that the capture holds the moment exactly.
engine::DateTime CaptureClockStart();

}  // namespace app
