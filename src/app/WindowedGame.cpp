#include "app/WindowedGame.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <thread>

#include "analytics/FbRemoteValues.h"
#include "app/AdLayerChecks.h"
#include "app/AdReport.h"
#include "app/DataDirLock.h"
#include "app/ExitCodes.h"
#include "app/HeadlessRunner.h"
#include "app/KeyActions.h"
#include "app/NumberedFile.h"
#include "app/PlatformServices.h"
#include "app/RemoteValueEditor.h"
#include "app/StopSignal.h"
#include "app/WindowPlaceFile.h"
#include "backends/sim/SimMediationSdk.h"
#include "backends/sim/SimNativeAlert.h"
#include "backends/sim/SimRemoteConfigService.h"
#include "builtins/FrameDraw.h"
#include "builtins/PhysicsSystem.h"
#include "builtins/ScriptedPointer.h"
#include "engine/Log.h"
#include "gameplay/LevelManager.h"
#include "platform/AudioOutput.h"
#include "platform/MediationSdk.h"
#include "platform/PointerInput.h"
#include "platform/RenderBackend.h"

namespace app {
namespace {

constexpr double kVirtualFrameSeconds = 1.0 / 60.0;
/// Frames a screenshot run draws when --frames does not say.
constexpr std::int64_t kDefaultScreenshotFrames = 60;
/// The overlay's figures are averages over windows of this many seconds.
constexpr double kStatsWindowSeconds = 0.5;
/// Timeline entries per J or K press in the ad inspector.
constexpr int kInspectorScrollPage = 10;
/// Levels the bot plays in a window when --levels does not say: it plays on and on.
constexpr int kBotLevelsInAWindow = 1000000;
/// Frames the bot looks at a full-screen ad before it clicks its close button: a second.
constexpr int kBotLooksAtAdFrames = 60;

}  // namespace

WindowedGame::WindowedGame(const Options& options, bool virtualTime)
    : options_(options),
      virtualTime_(virtualTime),
      // A captured run's clock starts at a moment its capture can hold exactly.
      virtualClock_(!virtualTime && !options.capture.empty() ? CaptureClockStart()
                                                             : engine::VirtualClock().LocalNow()) {}

WindowedGame::~WindowedGame() {
    if (frontend_ && rememberPlace_) {
        std::string error;
        if (!WriteWindowPlace(game_->dataDir(), frontend_->windowPlace(), error)) {
            engine::Log::Warning("The window's place is not remembered for the next run: " + error);
        }
    }
    // The bot and the game go first: components may still call the frontend's services.
    bot_.reset();
    adFigures_.reset();
    adBridge_.reset();
    if (game_) {
        game_->engine().RemoveFrameListener(physicsTimer_.get());
    }
    game_.reset();
    frontend_.reset();
}

std::unique_ptr<WindowedGame> WindowedGame::Open(const Options& options,
                                                 const std::filesystem::path& assetsDir,
                                                 const platform::sdl::FrontendSettings& settings,
                                                 std::string& error) {
    const bool virtualTime = !options.screenshot.empty();
    std::unique_ptr<WindowedGame> windowed(new WindowedGame(options, virtualTime));
    WindowedGame& w = *windowed;
    if (!options.capture.empty()) {
        // Before the game: it reads the data folder as the run finds it.
        w.capture_ = std::make_unique<RunCapture>(options, CaptureDocument::Kind::Window);
    }
    const engine::ClockSource& clock =
        virtualTime || w.capture_ ? static_cast<const engine::ClockSource&>(w.virtualClock_)
                                  : w.realClock_;
    w.game_ = std::make_unique<Game>(options, clock, assetsDir);
    w.lastRealFrame_ = w.realClock_.RealSeconds();
    platform::sdl::FrontendSettings shown = settings;
    // A hidden window draws the same picture on every machine: it neither reads nor keeps a
    // place on the desktop.
    if (!settings.hidden) {
        shown.remembered = ReadWindowPlace(w.game_->dataDir());
    }
    w.frontend_ = platform::sdl::DesktopFrontend::Open(shown, w.game_->pointer(), error);
    if (!w.frontend_) {
        return nullptr;
    }
    w.rememberPlace_ = !settings.hidden;
    engine::Engine& engine = w.game_->engine();
    engine::Services& services = engine.services();
    services.Set<platform::RenderBackend>(w.frontend_.get());
    if (platform::AudioOutput* audio = w.frontend_->audio()) {
        // The game's sounds stop while a full-screen ad is up.
        w.sound_ = std::make_unique<GameSoundGate>(*audio);
        services.Set<platform::AudioOutput>(w.sound_.get());
    }
    w.adBridge_ = std::make_unique<AdScreenBridge>(w.game_->platformServices().mediation());
    // In a window the player (or the bot) presses an alert's button; nothing closes it alone.
    w.game_->platformServices().alerts().SetAutoDismiss(false);
    // The physics system steps inside a stopwatch for the stats overlay.
    w.physicsTimer_ = std::make_unique<TimedFrameListener>(w.game_->physics(), w.realClock_);
    engine.RemoveFrameListener(&w.game_->physics());
    engine.AddFrameListener(w.physicsTimer_.get());

    // The figures listen to the backend itself: they are not part of the ad layer.
    w.adFigures_ = std::make_unique<AdFigures>(w.game_->platformServices().mediation(), clock);
    if (options.bot) {
        const int levels = options.levels > 0 ? options.levels : kBotLevelsInAWindow;
        w.bot_ = std::make_unique<Bot>(engine, w.game_->pointer(), options.seed, levels,
                                       [](const std::string& line) { engine::Log::Info(line); });
        // The bot owns the pointer until it is done: the window's mouse would only fight it.
        w.frontend_->SetPointerEnabled(false);
        w.botMouse_ = std::make_unique<platform::sdl::SyntheticMouse>(w.frontend_->windowId());
    }
    w.lastPresent_ = w.realClock_.RealSeconds();
    if (w.capture_) {
        w.capture_->Started(*w.game_);
    }
    w.game_->Boot();
    return windowed;
}

bool WindowedGame::Step() {
    const double start = realClock_.RealSeconds();
    const platform::sdl::DesktopFrontend::Events events = frontend_->PumpEvents();
    // The inspector's remote value editor takes its keys first; while it edits, all of them.
    RemoteEditStep edit =
        EditRemoteValues(inspector_, events.keys, events.text, analytics::FbRemoteValues::state_);
    inspector_ = edit.view;
    if (edit.applied) {
        ApplyRemoteOverride(*edit.applied, game_->platformServices().remoteConfig());
        if (capture_) {
            capture_->RemoteEdit(*game_, edit.applied->key, edit.applied->text);
        }
    }
    const KeyRequests keys = RequestsOfKeys(edit.unused);
    if (events.quit || keys.quit) {
        return false;
    }
    if (keys.toggleStats) {
        frontend_->SetStatsVisible(!frontend_->statsVisible());
    }
    inspector_ = ViewAfterKeys(inspector_, keys.toggleInspector, keys.inspectorFilter,
                               keys.inspectorScroll, kInspectorScrollPage);
    frontend_->SetTextInput(inspector_.visible && inspector_.editText.has_value());
    if (keys.toggleFullScreen) {
        frontend_->ToggleFullScreen();
    }
    if (events.adClosePressed) {
        adBridge_->ClosePressed();
        if (capture_) {
            capture_->Action(*game_, WindowAction::AdClose);
        }
    }
    engine::Engine& engine = game_->engine();
    if (keys.rateDialog) {
        Act(WindowAction::RateDialog);
    }
    if (keys.iosRateMenu) {
        Act(WindowAction::IosRateMenu);
    }
    // While the bot plays, the T key is ignored.
    if (keys.adTestPanel && !(bot_ && !bot_->Done())) {
        Act(WindowAction::AdTestPanel);
    }
    if (events.paused) {
        Act(WindowAction::Pause);
    }
    if (events.resumed) {
        Act(WindowAction::Resume);
    }
    if (virtualTime_ || capture_) {
        const double now = realClock_.RealSeconds();
        const double seconds = virtualTime_ ? kVirtualFrameSeconds : now - lastRealFrame_;
        lastRealFrame_ = now;
        if (capture_) {
            capture_->BeforeFrame(*game_, seconds);
        }
        virtualClock_.Advance(seconds);
    }
    const bool botPlays = bot_ && !bot_->Done();
    if (bot_ && !botPlays && !mouseReturned_) {
        HandMouseBack();
    }
    const bool adUp = adBridge_->FullScreenUp();
    adFrames_ = adUp ? adFrames_ + 1 : 0;
    if (botMouseDown_) {
        // The bot's click on the close button ends with the next frame.
        botMouseDown_ = false;
        botMouse_->Release(botMouseAt_);
    }
    if (botPlays && adUp) {
        BotFacesAd();
    } else if (botPlays) {
        bot_->BeforeFrame();
    }
    engine.Tick();
    if (botPlays) {
        bot_->AfterFrame();
    }
    if (capture_) {
        capture_->AfterFrame(*game_);
    }
    frontend_->FrameDone();
    frontend_->SetAdScreen(adBridge_->Read());
    platform::DrawFrame frame = builtins::CollectFrame(engine, frontend_->UiLayoutCanvas());
    if (inspector_.visible) {
        // The inspector lies over the game's own UI, on the whole drawable.
        std::vector<platform::UiItem> panels = BuildAdInspector(
            ReadAdInspectorInput(game_->adChecks().timeline(), *adFigures_, engine.time(),
                                 game_->platformServices().remoteConfig().overrides(),
                                 game_->adChecks().invariants()),
            inspector_, frontend_->UiLayoutCanvas());
        frame.ui.insert(frame.ui.end(), panels.begin(), panels.end());
    }
    frontend_->Render(frame);
    if (keys.screenshot) {
        SaveNextScreenshot();
    }
    UpdateStats(realClock_.RealSeconds() - start,
                physicsTimer_ ? physicsTimer_->TakeSeconds() : 0.0);
    frontend_->Present();

    if (!virtualTime_) {
        // A cap at the display's rate, for when swaps do not wait (no vsync, or a virtual
        // display that has none). With vsync the cap sits a little above the rate, so that
        // it never holds back a frame the display is ready for.
        const double rate = static_cast<double>(std::max(frontend_->refreshRate(), 1));
        const double period = (frontend_->vsync() ? 0.95 : 1.0) / rate;
        const double target = lastPresent_ + period;
        const double now = realClock_.RealSeconds();
        if (now < target) {
            std::this_thread::sleep_for(std::chrono::duration<double>(target - now));
        }
        // After a long frame the cap starts again from now instead of rushing to catch up.
        lastPresent_ = now > target + period ? now : target;
    }
    return true;
}

std::optional<std::filesystem::path> WindowedGame::SaveNextScreenshot() {
    const std::vector<std::uint8_t> png = frontend_->ScreenshotPng();
    if (png.empty()) {
        return std::nullopt;
    }
    std::string error;
    std::optional<std::filesystem::path> file =
        WriteNumberedFile(game_->dataDir(), "webgrab-", ".png", png, error);
    if (file) {
        engine::Log::Info("Screenshot written to " + file->string());
    } else {
        engine::Log::Error("The screenshot was not saved: " + error);
    }
    return file;
}

void WindowedGame::BotFacesAd() {
    const platform::sdl::AdScreen ads = adBridge_->Read();
    if (!ads.fullScreen ||
        ads.fullScreen->format == platform::ToString(platform::AdFormat::Rewarded) ||
        adFrames_ < kBotLooksAtAdFrames) {
        return;
    }
    // The button as the window drew it, waiting while it takes no presses yet.
    const std::optional<platform::sdl::ScreenBox>& close = frontend_->adLayout().closeButton;
    if (!close) {
        return;
    }
    const glm::vec2 centre = 0.5f * (close->min + close->max);
    // The mouse takes screen points from the bottom left.
    botMouseAt_ = glm::vec2(centre.x, static_cast<float>(frontend_->ViewportHeight()) - centre.y);
    botMouseDown_ = botMouse_->Press(botMouseAt_);
}

void WindowedGame::Act(WindowAction action) {
    ApplyWindowAction(*game_, action);
    if (capture_) {
        capture_->Action(*game_, action);
    }
}

int WindowedGame::FinishCapture() {
    return capture_ ? capture_->Finished(*game_, std::nullopt) : kSuccessExitCode;
}

void WindowedGame::HandMouseBack() {
    mouseReturned_ = true;
    // A finger the bot still holds lifts before the window's mouse takes over.
    game_->pointer().Release();
    frontend_->SetPointerEnabled(true);
    engine::Log::Info("The bot has played its levels: the mouse plays now");
}

platform::sdl::FrameStats WindowedGame::Averages(const Totals& totals, double now) {
    platform::sdl::FrameStats stats;
    const double elapsed = now - totals.start;
    if (totals.frames > 0) {
        stats.fps = elapsed > 0.0 ? totals.frames / elapsed : 0.0;
        stats.frameMs = 1000.0 * totals.work / totals.frames;
        stats.physicsMs = 1000.0 * totals.physics / totals.frames;
    }
    return stats;
}

void WindowedGame::UpdateStats(double workSeconds, double physicsSeconds) {
    const double now = realClock_.RealSeconds();
    if (firstFrame_) {
        // The first frame builds everything; the averages start after it.
        firstFrame_ = false;
        window_ = run_ = Totals{now, 0, 0.0, 0.0};
        shown_ = Averages(Totals{now - workSeconds, 1, workSeconds, physicsSeconds}, now);
    } else {
        for (Totals* t : {&window_, &run_}) {
            ++t->frames;
            t->work += workSeconds;
            t->physics += physicsSeconds;
        }
        if (now - window_.start >= kStatsWindowSeconds) {
            shown_ = Averages(window_, now);
            window_ = Totals{now, 0, 0.0, 0.0};
        }
    }
    shown_.drawCalls = frontend_->drawCalls();
    shown_.objects = static_cast<int>(game_->engine().ObjectCount());
    frontend_->SetStats(shown_);
}

platform::sdl::FrameStats WindowedGame::RunAverages() const {
    platform::sdl::FrameStats stats = Averages(run_, realClock_.RealSeconds());
    stats.drawCalls = shown_.drawCalls;
    stats.objects = shown_.objects;
    return stats;
}

int RunWindowed(const Options& options, const std::filesystem::path& assetsDir, bool offscreen) {
    platform::sdl::FrontendSettings settings;
    const bool screenshot = !options.screenshot.empty();
    settings.hidden = screenshot;
    settings.offscreen = offscreen;
    settings.vsync = !screenshot;
    settings.audio = !screenshot;
    settings.showStats = options.stats;
    std::string error;
    std::unique_ptr<WindowedGame> windowed;
    try {
        windowed = WindowedGame::Open(options, assetsDir, settings, error);
    } catch (const DataFolderInUse& refusal) {
        return RefuseRun(refusal);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("webgrab could not run: ") + e.what());
        return kRunFailedExitCode;
    }
    if (!windowed) {
        if (screenshot) {
            engine::Log::Error("No window for the screenshot (" + error +
                               "); with no display, run with SDL_VIDEODRIVER=offscreen");
            return kRunFailedExitCode;
        }
        const std::string leftOut = LeftOutWhenHeadless(options);
        engine::Log::Warning("No window: " + error + "; running headless" +
                             (leftOut.empty() ? std::string() : " (" + leftOut + ")"));
        return RunHeadless(options, assetsDir);
    }
    const int startLevel = gameplay::LevelManager::CurrentLevelNum();
    // Without a bound the window runs until it is closed.
    const bool bounded = options.frames.has_value() || screenshot;
    const std::int64_t frames = options.frames.value_or(kDefaultScreenshotFrames);
    std::int64_t drawn = 0;
    while (!bounded || drawn < frames) {
        if (StopSignal::Received() != 0 || !windowed->Step()) {
            break;
        }
        ++drawn;
    }
    if (StopSignal::Received() != 0) {
        engine::Log::Warning(std::string("Stopped by ") + StopSignal::Name() + " after " +
                             std::to_string(drawn) +
                             " frames; the preferences are saved on the way out");
    }
    const platform::sdl::FrameStats stats = windowed->RunAverages();
    std::printf(
        "summary: frames %lld, %.1f fps, frame %.2f ms, physics %.3f ms, video %s, draw calls %d\n",
        static_cast<long long>(drawn), stats.fps, stats.frameMs, stats.physicsMs,
        windowed->frontend().videoDriver().c_str(), stats.drawCalls);
    bool reported = true;
    if (const AdFigures* figures = windowed->adFigures()) {
        const AdReport report =
            AdReport::From(*figures, gameplay::LevelManager::CurrentLevelNum() - startLevel);
        for (const std::string& line : report.Lines()) {
            std::printf("%s\n", line.c_str());
        }
        std::string reportError;
        if (!options.report.empty() && !report.Write(options.report, reportError)) {
            engine::Log::Error(reportError);
            reported = false;
        }
    }
    windowed->game().adChecks().Finish();
    std::printf("%s\n", windowed->game().adChecks().invariants().SummaryLine().c_str());
    std::fflush(stdout);
    const int captured = windowed->FinishCapture();
    if (screenshot) {
        if (!windowed->frontend().SaveScreenshot(options.screenshot)) {
            return kRunFailedExitCode;
        }
        engine::Log::Info("Screenshot of frame " + std::to_string(drawn) + " written to " +
                          options.screenshot.string());
    }
    if ((!reported || captured != kSuccessExitCode) && StopSignal::Received() == 0) {
        return kRunFailedExitCode;
    }
    // The preferences reach the file as the game goes, with the window.
    return StopSignal::ExitCode();
}

}  // namespace app
