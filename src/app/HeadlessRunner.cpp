#include "app/HeadlessRunner.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/AdBreakLines.h"
#include "app/AdFigures.h"
#include "app/BackgroundSchedule.h"
#include "app/Bot.h"
#include "app/DataDirLock.h"
#include "app/DecidedLevelPhysics.h"
#include "app/Game.h"
#include "app/OfflineSchedule.h"
#include "app/PlatformServices.h"
#include "app/RecordLossLine.h"
#include "app/SessionLines.h"
#include "app/StopSignal.h"
#include "backends/sim/NetworkSwitchDeviceInfo.h"
#include "backends/sim/SimMediationSdk.h"
#include "backends/sqlite/SqlitePrefsStore.h"
#include "engine/Log.h"
#include "gameplay/LevelManager.h"
#include "platform/MediationSdk.h"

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

// What a progress line says of the level counter: the value, and whether it is what the file
// holds.
std::string ProgressLine(int level, std::optional<int> saved) {
    std::string line = "progress: CurrentLevel " + std::to_string(level);
    if (saved != level) {
        line += " not saved";
        if (saved) {
            line += " (the file holds " + std::to_string(*saved) + ")";
        }
    }
    return line;
}

// The end of the summary line: whether the last save reached the file.
std::string SavedPart(const platform::SqlitePrefsStore& prefs) {
    if (!prefs.HasPending()) {
        return "prefs saved";
    }
    std::string why;
    if (prefs.FailedSaves() > 0) {
        why = std::to_string(prefs.FailedSaves()) + " failed saves";
    } else if (!prefs.IsOpen()) {
        why = "kept in memory";
    } else {
        why = "a key the file holds unreadable";
    }
    return "prefs not saved (" + why + ")";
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
        platform::SqlitePrefsStore& prefs = game.prefs();
        const auto savedLevel = [&prefs] {
            return prefs.SavedInt(gameplay::LevelManager::kCurrentLevelKey);
        };
        int shownLevel = gameplay::LevelManager::CurrentLevelNum();
        std::optional<int> shownSaved = savedLevel();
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
            // This run draws nothing: a decided level's flight is not simulated.
            HoldDecidedLevelPhysics(game.physics());
            // The frame has saved its changes by now, when the store could: a line for each
            // change of the counter, or of what the file holds of it, tells how far the saved
            // progress has come.
            const int level = gameplay::LevelManager::CurrentLevelNum();
            const std::optional<int> saved = savedLevel();
            if (level != shownLevel || saved != shownSaved) {
                shownLevel = level;
                shownSaved = saved;
                PrintLine(ProgressLine(level, saved));
            }
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        if (StopSignal::Received() != 0) {
            engine::Log::Warning(std::string("Stopped by ") + StopSignal::Name() + " after " +
                                 std::to_string(game.engine().time().frameCount()) +
                                 " frames; the preferences are saved on the way out");
        }
        // The last save of the run, waiting a bounded time for a lock, so that the summary can
        // say whether it reached the file.
        prefs.Flush();
        const std::string savedPart = SavedPart(prefs);
        const int savedExitCode = prefs.HasPending() ? kPrefsNotSavedExitCode : 0;
        if (savedExitCode != 0) {
            engine::Log::Error("The last save of this run did not reach '" + prefs.File().string() +
                               "' (see the lines above); exit code " +
                               std::to_string(savedExitCode));
        }
        if (!bot) {
            std::printf("summary: frames %lld, game time %.2f s, wall time %.3f s, %s, scene %s\n",
                        static_cast<long long>(game.engine().time().frameCount()),
                        game.engine().time().time(), wall, savedPart.c_str(),
                        game.engine().activeSceneName().c_str());
            std::fflush(stdout);
            PrintAdLines(figures.get());
            return StopSignal::Received() != 0 ? StopSignal::ExitCode() : savedExitCode;
        }
        const Bot::Summary s = bot->Summarise();
        std::printf(
            "summary: levels %d, grabs %d, releases %d, game time %.2f s, wall time %.3f s, "
            "frames %lld, state hash %016" PRIx64 ", %s\n",
            s.levels, s.grabs, s.releases, s.gameSeconds, wall, static_cast<long long>(s.frames),
            s.stateHash, savedPart.c_str());
        std::fflush(stdout);
        PrintAdLines(figures.get());
        if (StopSignal::Received() != 0) {
            return StopSignal::ExitCode();
        }
        // Progress that did not reach the file weighs more than a bot that could not finish.
        if (savedExitCode != 0) {
            return savedExitCode;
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
    } catch (const DataFolderInUse& refusal) {
        return RefuseRun(refusal);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("webgrab could not run: ") + e.what());
        return 1;
    }
    return 0;
}

}  // namespace app
