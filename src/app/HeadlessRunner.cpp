#include "app/HeadlessRunner.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/AdBreakLines.h"
#include "app/AdFigures.h"
#include "app/BackgroundSchedule.h"
#include "app/Bot.h"
#include "app/Game.h"
#include "app/OfflineSchedule.h"
#include "app/PlatformServices.h"
#include "app/RecordLossLine.h"
#include "app/SessionLines.h"
#include "app/StopSignal.h"
#include "engine/Log.h"
#include "gameplay/LevelManager.h"
#include "platform/MediationSdk.h"
#include "platform/sim/NetworkSwitchDeviceInfo.h"
#include "platform/sim/SimMediationSdk.h"

namespace app {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
/// Frames of a headless run that names neither frames nor levels: ten seconds of game time.
constexpr std::int64_t kDefaultFrames = 600;

void PrintLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // The log goes to stderr unbuffered; keep the two in order when both go to one place.
    std::fflush(stdout);
}

void PrintAdLines(const AdFigures* figures) {
    if (figures) {
        for (const std::string& line : figures->Lines()) {
            PrintLine(line);
        }
    }
}

}  // namespace

int RunHeadless(const Options& options, const std::filesystem::path& assetsDir) {
    const auto wallStart = std::chrono::steady_clock::now();
    engine::VirtualClock clock;
    try {
        // Made before the game: it speaks after the game's teardown has written its records.
        RecordLossLine recordLoss(PrintLine);
        Game game(options, clock, assetsDir);
        recordLoss.Watch(game.platformServices().record());
        engine::Log::Info("webgrab headless: seed " + std::to_string(options.seed) +
                          ", data folder " + game.dataDir().string());
        const SessionLines sessionLines(clock, PrintLine);
        const AdBreakLines adBreakLines(game.engine().services(), PrintLine);
        std::unique_ptr<AdFigures> figures;
        if (auto* sdk = game.engine().services().Get<platform::MediationSdk>()) {
            figures = std::make_unique<AdFigures>(*sdk, clock);
        }
        std::unique_ptr<Bot> bot;
        if (options.levels > 0) {
            bot = std::make_unique<Bot>(game.engine(), game.pointer(), options.seed, options.levels,
                                        PrintLine);
            // The sandbox network knows when its full-screen ad is up.
            if (auto* network = dynamic_cast<platform::sim::SimMediationSdk*>(
                    game.engine().services().Get<platform::MediationSdk>())) {
                bot->SetScreenCovered([network] { return network->AdOnScreen().has_value(); });
            }
        }
        game.Boot();
        const std::int64_t frames = options.frames ? *options.frames
                                    : bot          ? bot->FrameBudget()
                                                   : kDefaultFrames;
        int savedLevel = gameplay::LevelManager::CurrentLevelNum();
        BackgroundSchedule background(options.backgrounds);
        OfflineSchedule offline(options.offlines);
        for (std::int64_t i = 0; i < frames; ++i) {
            if (StopSignal::Received() != 0) {
                break;
            }
            background.Apply(game.engine(), clock.RealSeconds() + kFrameSeconds);
            offline.Apply(game.platformServices().network(), clock.RealSeconds() + kFrameSeconds);
            if (bot) {
                if (bot->Done()) {
                    break;
                }
                // Under a full-screen ad the bot waits for it to close by itself (the screen
                // check set above).
                bot->BeforeFrame();
            }
            clock.Advance(kFrameSeconds);
            game.engine().Tick();
            if (bot) {
                bot->AfterFrame();
            }
            // The frame has saved its changes by now (to a store that can save): a line for
            // each change of the counter tells how far the saved progress has come.
            if (const int level = gameplay::LevelManager::CurrentLevelNum(); level != savedLevel) {
                savedLevel = level;
                PrintLine("progress: CurrentLevel " + std::to_string(level));
            }
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        if (StopSignal::Received() != 0) {
            engine::Log::Warning(std::string("Stopped by ") + StopSignal::Name() + " after " +
                                 std::to_string(game.engine().time().frameCount()) +
                                 " frames; the preferences are saved on the way out");
        }
        if (!bot) {
            std::printf("summary: frames %lld, game time %.2f s, wall time %.3f s, scene %s\n",
                        static_cast<long long>(game.engine().time().frameCount()),
                        game.engine().time().time(), wall, game.engine().activeSceneName().c_str());
            std::fflush(stdout);
            PrintAdLines(figures.get());
            return StopSignal::ExitCode();
        }
        const Bot::Summary s = bot->Summarise();
        std::printf(
            "summary: levels %d, grabs %d, releases %d, game time %.2f s, wall time %.3f s, "
            "frames %lld, state hash %016" PRIx64 "\n",
            s.levels, s.grabs, s.releases, s.gameSeconds, wall, static_cast<long long>(s.frames),
            s.stateHash);
        std::fflush(stdout);
        PrintAdLines(figures.get());
        if (StopSignal::Received() != 0) {
            return StopSignal::ExitCode();
        }
        if (!bot->Done() && options.frames) {
            engine::Log::Error("The bot completed " + std::to_string(s.levels) + " of " +
                               std::to_string(options.levels) + " levels in the " +
                               std::to_string(*options.frames) +
                               " frames that --frames allows; give more frames, or leave "
                               "--frames out to let it play to the end");
            return 3;
        }
        if (!bot->Done()) {
            engine::Log::Error("The bot completed " + std::to_string(s.levels) + " of " +
                               std::to_string(options.levels) + " levels in " +
                               std::to_string(s.frames) +
                               " frames; the level loop is stuck (see the lines above)");
            return 3;
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("webgrab could not run: ") + e.what());
        return 1;
    }
    return 0;
}

}  // namespace app
