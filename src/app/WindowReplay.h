#pragma once

#include <filesystem>

#include "app/CaptureDocument.h"
#include "app/Options.h"
#include "app/RunWatch.h"

namespace app {

/// Plays the frames of a captured window run without a window, as the window played them: the
/// clock starts where the capture's did and moves each frame by the captured seconds; before
/// each frame the window's actions of that frame are done again (ApplyWindowAction), the
/// viewport and UI canvas are the captured ones (a RenderBackend that draws nothing) and the
/// primary pointer takes the captured state. As in a window, alerts wait for their button and
/// a decided level's physics keeps stepping. `options` are the run's (its data folder the
/// replay's); `watch` sees every frame. Prints the summary lines of the run and returns its
/// exit code, with the watch's when it calls for one.
int ReplayWindowFrames(const CaptureDocument& capture, const Options& options,
                       const std::filesystem::path& assetsDir, RunWatch& watch);

}  // namespace app
