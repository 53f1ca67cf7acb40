/*
 * Replays a captured window run frame by frame on a virtual clock, with no window. Four lists of
 * the capture (remote edits, actions, viewports and pointer states) are read in step with the
 * frame number, each through its own cursor, and applied before the engine's tick. The watch is
 * told of the start, of each frame and of the end. After the last frame the preferences are
 * flushed, the summaries printed and the exit code settled.
 */
#include "app/WindowReplay.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/AdFigures.h"
#include "app/AdLayerChecks.h"
#include "app/AdReport.h"
#include "app/ExitCodes.h"
#include "app/Game.h"
#include "app/PlatformServices.h"
#include "app/RemoteValueEditor.h"
#include "backends/sim/SimMediationSdk.h"
#include "backends/sim/SimNativeAlert.h"
#include "backends/sqlite/SqlitePrefsStore.h"
#include "builtins/PhysicsSystem.h"
#include "builtins/ScriptedPointer.h"
#include "engine/Log.h"
#include "gameplay/LevelManager.h"
#include "platform/RenderBackend.h"

namespace app {
namespace {

/// The window's viewport as the capture saw it, frame by frame; it draws nothing.
class CapturedViewportBackend final : public platform::RenderBackend {
  public:
    void Set(const CapturedViewport& viewport) { viewport_ = viewport; }

    void Render(const platform::DrawFrame&) override {}
    int ViewportWidth() const override { return viewport_.width; }
    int ViewportHeight() const override { return viewport_.height; }
    platform::UiCanvas UiLayoutCanvas() const override {
        return platform::UiCanvas(
            glm::vec2(static_cast<float>(viewport_.width), static_cast<float>(viewport_.height)),
            viewport_.top, viewport_.bottom);
    }

  private:
    CapturedViewport viewport_;
};

/// The entries of `list` (sorted by frame) of `frame`, from `next` on: calls `apply` for each
/// and moves `next` past them.
template <class T, class F>
void TakeFrame(const std::vector<T>& list, std::size_t& next, std::int64_t frame, F apply) {
    // Entries of one frame are applied in their list order. With entries of frames 3, 3 and 5,
    // frame 3 applies two and leaves `next` at the third, which waits until frame 5. The test is
    // <= and not ==, so an entry of an earlier frame is still applied and cannot block those
    // behind it.
    while (next < list.size() && list[next].frame <= frame) {
        apply(list[next]);
        ++next;
    }
}

}  // namespace

int ReplayWindowFrames(const CaptureDocument& capture, const Options& options,
                       const std::filesystem::path& assetsDir, RunWatch& watch) {
    // The backend outlives the game, whose components may ask it while they go.
    CapturedViewportBackend viewport;
    // A start time that cannot be read gives a default DateTime, and the replay still runs.
    engine::VirtualClock clock(ReadStartTime(capture.startTime).value_or(engine::DateTime()));
    Game game(options, clock, assetsDir);
    engine::Engine& engine = game.engine();
    // Without captured viewports this backend is not registered, so the game never sees its unset
    // size.
    if (!capture.viewports.empty()) {
        engine.services().Set<platform::RenderBackend>(&viewport);
    }
    // In a window the player presses an alert's button; nothing closes it alone.
    game.platformServices().alerts().SetAutoDismiss(false);
    // The window steps the physics after the other frame listeners (inside its stopwatch).
    engine.RemoveFrameListener(&game.physics());
    engine.AddFrameListener(&game.physics());
    // Made before Boot, to be in place for what ads do during start-up. Declared after the game,
    // so it is destroyed before the mediation backend it refers to.
    const auto figures = std::make_unique<AdFigures>(game.platformServices().mediation(), clock);
    watch.Started(game);
    game.Boot();
    // Read after Boot and subtracted at the end: a run that starts at level 4 and ends at level 7
    // reports 3.
    const int startLevel = gameplay::LevelManager::CurrentLevelNum();
    std::size_t nextAction = 0;
    std::size_t nextEdit = 0;
    std::size_t nextViewport = 0;
    std::size_t nextPointer = 0;
    for (std::size_t i = 0; i < capture.frameSeconds.size(); ++i) {
        // The tick has not happened yet, so the count is still that of the frame before: after 11
        // frames this is 12.
        const std::int64_t frame = engine.time().frameCount() + 1;
        // The order matches WindowedGame::Step: edits and actions come before the clock moves, so
        // they still see the time of the frame before. Advancing first would give them a later
        // time than in the captured run.
        TakeFrame(capture.remoteEdits, nextEdit, frame, [&game](const CapturedRemoteEdit& e) {
            ApplyRemoteOverride({e.key, e.text}, game.platformServices().remoteConfig());
        });
        TakeFrame(capture.actions, nextAction, frame,
                  [&game](const CapturedAction& a) { ApplyWindowAction(game, a.action); });
        clock.Advance(capture.frameSeconds[i]);
        // The backend keeps the last viewport it was given, so frames without an entry go on with
        // it.
        TakeFrame(capture.viewports, nextViewport, frame,
                  [&viewport](const CapturedViewport& v) { viewport.Set(v); });
        TakeFrame(capture.pointer, nextPointer, frame, [&game](const CapturedPointer& p) {
            game.pointer().MoveTo(glm::vec2(p.x, p.y));
            game.pointer().SetDown(p.down);
        });
        engine.Tick();
        watch.AfterFrame(game);
    }
    // Flushed before the summary, whose last words tell whether anything is still pending.
    game.prefs().Flush();
    std::printf("summary: frames %lld, game time %.2f s, scene %s, %s\n",
                static_cast<long long>(engine.time().frameCount()), engine.time().time(),
                engine.activeSceneName().c_str(),
                game.prefs().HasPending() ? "prefs not saved" : "prefs saved");
    const AdReport report =
        AdReport::From(*figures, gameplay::LevelManager::CurrentLevelNum() - startLevel);
    for (const std::string& line : report.Lines()) {
        std::printf("%s\n", line.c_str());
    }
    game.adChecks().Finish();
    std::printf("%s\n", game.adChecks().invariants().SummaryLine().c_str());
    std::fflush(stdout);
    int exitCode = watch.Finished(game, std::nullopt);
    if (!options.report.empty()) {
        std::string error;
        if (!report.Write(options.report, error)) {
            engine::Log::Error(error);
            // A report that cannot be written turns only a success into a failure; a code the
            // watch has already given is kept.
            exitCode = exitCode == kSuccessExitCode ? kRunFailedExitCode : exitCode;
        }
    }
    return exitCode;
}

}  // namespace app
