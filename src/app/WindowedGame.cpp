#include "app/WindowedGame.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <thread>

#include "app/HeadlessRunner.h"
#include "app/StopSignal.h"
#include "engine/Log.h"
#include "platform/AudioOutput.h"
#include "platform/PhysicsSystem.h"
#include "platform/PointerInput.h"
#include "platform/RenderBackend.h"
#include "platform/ScriptedPointer.h"

namespace app {
namespace {

constexpr double kVirtualFrameSeconds = 1.0 / 60.0;
/// Frames a screenshot run draws when --frames does not say.
constexpr std::int64_t kDefaultScreenshotFrames = 60;
/// The overlay's figures are averages over windows of this many seconds.
constexpr double kStatsWindowSeconds = 0.5;
/// Levels the bot plays in a window when --levels does not say: it plays on and on.
constexpr int kBotLevelsInAWindow = 1000000;

}  // namespace

WindowedGame::WindowedGame(const Options& options, bool virtualTime)
    : options_(options), virtualTime_(virtualTime) {}

WindowedGame::~WindowedGame() {
    // The bot and the game go first: components may still call the frontend's services.
    bot_.reset();
    if (game_) {
        game_->engine().RemoveFrameListener(uiEvents_.get());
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
    const engine::ClockSource& clock =
        virtualTime ? static_cast<const engine::ClockSource&>(w.virtualClock_) : w.realClock_;
    w.game_ = std::make_unique<Game>(options, clock, assetsDir);
    w.frontend_ = platform::sdl::DesktopFrontend::Open(settings, w.game_->pointer(), error);
    if (!w.frontend_) {
        return nullptr;
    }
    engine::Engine& engine = w.game_->engine();
    engine::Services& services = engine.services();
    services.Set<platform::RenderBackend>(w.frontend_.get());
    if (platform::AudioOutput* audio = w.frontend_->audio()) {
        services.Set<platform::AudioOutput>(audio);
    }
    // The UI looks at the pointer after the game's pointer has sampled it (the first listener).
    w.uiEvents_ = std::make_unique<platform::UiEventSystem>(w.game_->pointer());
    services.Set<platform::UiEventSystem>(w.uiEvents_.get());
    engine.AddFrameListener(w.uiEvents_.get());
    // The physics system steps inside a stopwatch for the stats overlay.
    w.physicsTimer_ = std::make_unique<TimedFrameListener>(w.game_->physics(), w.realClock_);
    engine.RemoveFrameListener(&w.game_->physics());
    engine.AddFrameListener(w.physicsTimer_.get());

    if (options.bot) {
        const int levels = options.levels > 0 ? options.levels : kBotLevelsInAWindow;
        w.bot_ = std::make_unique<Bot>(engine, w.game_->pointer(), options.seed, levels,
                                       [](const std::string& line) { engine::Log::Info(line); });
        // The bot owns the pointer: the window's mouse would only fight it.
        w.frontend_->SetPointerEnabled(false);
    }
    w.lastPresent_ = w.realClock_.RealSeconds();
    w.game_->Boot();
    return windowed;
}

bool WindowedGame::Step() {
    const double start = realClock_.RealSeconds();
    const platform::sdl::DesktopFrontend::Events events = frontend_->PumpEvents();
    if (events.quit) {
        return false;
    }
    engine::Engine& engine = game_->engine();
    if (events.paused) {
        engine.SetApplicationPaused(true);
    }
    if (events.resumed) {
        engine.SetApplicationPaused(false);
    }
    if (virtualTime_) {
        virtualClock_.Advance(kVirtualFrameSeconds);
    }
    const bool botPlays = bot_ && !bot_->Done();
    if (botPlays) {
        bot_->BeforeFrame();
    }
    engine.Tick();
    if (botPlays) {
        if (engine.time().frameCount() == 1) {
            // The splash has made the objects that outlive it (ads, analytics); the bot goes
            // from there straight to the gameplay scene.
            engine.LoadScene(Game::kGameplaySceneIndex);
        }
        bot_->AfterFrame();
    }
    frontend_->FrameDone();
    frontend_->Render(engine);
    if (events.screenshotRequested) {
        const std::string file = "webgrab-" + std::to_string(++screenshotCount_) + ".png";
        if (frontend_->SaveScreenshot(file)) {
            engine::Log::Info("Screenshot written to " + file);
        }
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
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("webgrab could not run: ") + e.what());
        return 1;
    }
    if (!windowed) {
        if (screenshot) {
            engine::Log::Error("No window for the screenshot (" + error +
                               "); with no display, run with SDL_VIDEODRIVER=offscreen");
            return 1;
        }
        engine::Log::Warning("No window could be opened (" + error + "): running headless");
        return RunHeadless(options, assetsDir);
    }
    const std::int64_t frames =
        options.frames > 0 ? options.frames : (screenshot ? kDefaultScreenshotFrames : 0);
    std::int64_t drawn = 0;
    while (frames == 0 || drawn < frames) {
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
    std::printf("summary: frames %lld, %.1f fps, frame %.2f ms, physics %.3f ms, video %s\n",
                static_cast<long long>(drawn), stats.fps, stats.frameMs, stats.physicsMs,
                windowed->frontend().videoDriver().c_str());
    if (screenshot) {
        if (!windowed->frontend().SaveScreenshot(options.screenshot)) {
            return 1;
        }
        engine::Log::Info("Screenshot of frame " + std::to_string(drawn) + " written to " +
                          options.screenshot.string());
    }
    // The preferences reach the file as the game goes, with the window.
    return StopSignal::ExitCode();
}

}  // namespace app
