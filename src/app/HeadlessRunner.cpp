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
#include "app/AdLayerChecks.h"
#include "app/AdReport.h"
#include "app/BackgroundSchedule.h"
#include "app/Bot.h"
#include "app/DataDirLock.h"
#include "app/FrameStep.h"
#include "app/Game.h"
#include "app/OfflineSchedule.h"
#include "app/PlatformServices.h"
#include "app/RecordLossLine.h"
#include "app/RunCapture.h"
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

/// Prints the ad lines of the run's end and writes the report that `file` names (none when
/// empty). False when the report could not be written.
bool PrintAdLines(const AdFigures* figures, int levels, const std::filesystem::path& file) {
    if (!figures) {
        return true;
    }
    const AdReport report = AdReport::From(*figures, levels);
    for (const std::string& line : report.Lines()) {
        PrintLine(line);
    }
    if (file.empty()) {
        return true;
    }
    std::string error;
    if (!report.Write(file, error)) {
        engine::Log::Error(error);
        return false;
    }
    engine::Log::Info("The ad report is in " + file.string());
    return true;
}

/// The line that counts the ad layer's broken invariants, and with --check each break with the
/// timeline entries around it. Returns the exit code the breaks call for: none but with --check.
int ReportInvariants(AdLayerChecks& checks, bool check) {
    checks.Finish();
    const AdInvariants& invariants = checks.invariants();
    PrintLine(invariants.SummaryLine());
    if (!check || invariants.violationCount() == 0) {
        return 0;
    }
    for (const AdInvariants::Violation& violation : invariants.violations()) {
        PrintLine(violation.Line());
        for (const std::string& line : violation.context) {
            PrintLine("  " + line);
        }
    }
    const auto count = invariants.violationCount();
    engine::Log::Error("webgrab check: the ad layer broke " + std::to_string(count) +
                       (count == 1 ? " invariant check" : " invariant checks") +
                       " (see above); exit code " + std::to_string(kInvariantsBrokenExitCode));
    return kInvariantsBrokenExitCode;
}

/// The progress lines: one for each change of the level counter, or of what the preferences file
/// holds of it, which tells how far the saved progress has come.
class ProgressLines {
  public:
    explicit ProgressLines(const platform::SqlitePrefsStore& prefs)
        : prefs_(prefs), level_(gameplay::LevelManager::CurrentLevelNum()), saved_(Saved()) {}

    /// After a frame, which has saved its changes by now when the store could.
    void AfterFrame() {
        const int level = gameplay::LevelManager::CurrentLevelNum();
        const std::optional<int> saved = Saved();
        if (level != level_ || saved != saved_) {
            level_ = level;
            saved_ = saved;
            PrintLine(ProgressLine(level, saved));
        }
    }

  private:
    std::optional<int> Saved() const {
        return prefs_.SavedInt(gameplay::LevelManager::kCurrentLevelKey);
    }

    const platform::SqlitePrefsStore& prefs_;
    int level_;
    std::optional<int> saved_;
};

/// Plays up to `frames` frames of the virtual clock, with the background stays and offline
/// spells of `options` and the bot, when there is one, until it is done or a stop signal comes.
void PlayFrames(Game& game, engine::VirtualClock& clock, Bot* bot, const Options& options,
                std::int64_t frames, RunWatch* watch) {
    ProgressLines progress(game.prefs());
    BackgroundSchedule background(options.backgrounds);
    OfflineSchedule offline(options.offlines);
    for (std::int64_t i = 0; i < frames; ++i) {
        if (StopSignal::Received() != 0 || (bot && bot->Done())) {
            break;
        }
        background.Apply(game.engine(), clock.RealSeconds() + kFrameSeconds);
        offline.Apply(game.platformServices().network(), clock.RealSeconds() + kFrameSeconds);
        // Under a full-screen ad the bot waits for it to close by itself (its screen check).
        StepFrame(game, clock, bot);
        progress.AfterFrame();
        if (watch) {
            watch->AfterFrame(game);
        }
    }
    if (StopSignal::Received() != 0) {
        engine::Log::Warning(std::string("Stopped by ") + StopSignal::Name() + " after " +
                             std::to_string(game.engine().time().frameCount()) +
                             " frames; the preferences are saved on the way out");
    }
}

/// The last save of the run, waiting a bounded time for a lock, so that the summary can say
/// whether it reached the file: the summary's words and the exit code it calls for.
struct LastSave {
    std::string summaryPart;
    int exitCode = kSuccessExitCode;
};

LastSave SaveLast(platform::SqlitePrefsStore& prefs) {
    prefs.Flush();
    LastSave save{SavedPart(prefs), prefs.HasPending() ? kPrefsNotSavedExitCode : kSuccessExitCode};
    if (save.exitCode != kSuccessExitCode) {
        engine::Log::Error("The last save of this run did not reach '" + prefs.File().string() +
                           "' (see the lines above); exit code " + std::to_string(save.exitCode));
    }
    return save;
}

/// kLevelsNotCompletedExitCode, with the line that says why, when the bot did not complete its
/// levels; otherwise success.
int BotExitCode(const Bot& bot, const Bot::Summary& s, const Options& options) {
    if (bot.Done()) {
        return kSuccessExitCode;
    }
    if (options.frames) {
        engine::Log::Error("The bot completed " + std::to_string(s.levels) + " of " +
                           std::to_string(options.levels) + " levels in the " +
                           std::to_string(*options.frames) +
                           " frames that --frames allows; give more frames, or leave "
                           "--frames out to let it play to the end");
    } else {
        engine::Log::Error("The bot completed " + std::to_string(s.levels) + " of " +
                           std::to_string(options.levels) + " levels in " +
                           std::to_string(s.frames) +
                           " frames; the level loop is stuck (see the lines above)");
    }
    return kLevelsNotCompletedExitCode;
}

/// The run's exit code from what went wrong, the weightiest first: a stop signal, then what
/// the watch calls for (a replay that went another way), then what the check is for, then
/// progress that did not reach the file, then a bot that could not finish, then a report that
/// could not be written.
int RunExitCode(int watchExitCode, int brokenExitCode, int savedExitCode, int botExitCode,
                bool reported) {
    if (StopSignal::Received() != 0) {
        return StopSignal::ExitCode();
    }
    for (int code : {watchExitCode, brokenExitCode, savedExitCode, botExitCode}) {
        if (code != kSuccessExitCode) {
            return code;
        }
    }
    return reported ? kSuccessExitCode : kRunFailedExitCode;
}

}  // namespace

int RunHeadless(const Options& options, const std::filesystem::path& assetsDir, RunWatch* watch) {
    const auto wallStart = std::chrono::steady_clock::now();
    engine::VirtualClock clock;
    try {
        // Made before the game, to read the data folder as the run finds it.
        std::unique_ptr<RunCapture> capture;
        if (!options.capture.empty()) {
            capture = std::make_unique<RunCapture>(options, CaptureDocument::Kind::Headless);
            watch = capture.get();
        }
        // Made before the game: it speaks after the game's teardown has written its records.
        RecordLossLine recordLoss(PrintLine);
        Game game(options, clock, assetsDir);
        recordLoss.Watch(game.platformServices().record());
        engine::Log::Info("webgrab headless: seed " + std::to_string(options.seed) +
                          ", data folder " + game.dataDir().string());
        const SessionLines sessionLines(clock, PrintLine);
        const AdBreakLines adBreakLines(PrintLine);
        // The figures listen to the backend itself: they are not part of the ad layer.
        platform::sim::SimMediationSdk& network = game.platformServices().mediation();
        const auto figures = std::make_unique<AdFigures>(network, clock);
        std::unique_ptr<Bot> bot;
        if (options.levels > 0) {
            bot = std::make_unique<Bot>(game.engine(), game.pointer(), options.seed, options.levels,
                                        PrintLine);
            // The sandbox network knows when its full-screen ad is up.
            bot->SetScreenCovered([&network] { return network.AdOnScreen().has_value(); });
        }
        if (watch) {
            watch->Started(game);
        }
        game.Boot();
        const int startLevel = gameplay::LevelManager::CurrentLevelNum();
        PlayFrames(game, clock, bot.get(), options,
                   options.frames ? *options.frames
                   : bot          ? bot->FrameBudget()
                                  : kDefaultFrames,
                   watch);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const LastSave save = SaveLast(game.prefs());
        int levels = gameplay::LevelManager::CurrentLevelNum() - startLevel;
        int botExitCode = kSuccessExitCode;
        std::optional<std::uint64_t> botStateHash;
        if (bot) {
            const Bot::Summary s = bot->Summarise();
            std::printf(
                "summary: levels %d, grabs %d, releases %d, game time %.2f s, wall time %.3f s, "
                "frames %lld, state hash %016" PRIx64 ", %s\n",
                s.levels, s.grabs, s.releases, s.gameSeconds, wall,
                static_cast<long long>(s.frames), s.stateHash, save.summaryPart.c_str());
            levels = s.levels;
            botStateHash = s.stateHash;
            botExitCode = BotExitCode(*bot, s, options);
        } else {
            std::printf("summary: frames %lld, game time %.2f s, wall time %.3f s, %s, scene %s\n",
                        static_cast<long long>(game.engine().time().frameCount()),
                        game.engine().time().time(), wall, save.summaryPart.c_str(),
                        game.engine().activeSceneName().c_str());
        }
        std::fflush(stdout);
        const bool reported = PrintAdLines(figures.get(), levels, options.report);
        const int brokenExitCode = ReportInvariants(game.adChecks(), options.check);
        const int watchExitCode = watch ? watch->Finished(game, botStateHash) : kSuccessExitCode;
        return RunExitCode(watchExitCode, brokenExitCode, save.exitCode, botExitCode, reported);
    } catch (const DataFolderInUse& refusal) {
        return RefuseRun(refusal);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("webgrab could not run: ") + e.what());
        return kRunFailedExitCode;
    }
}

}  // namespace app
