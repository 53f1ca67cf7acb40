#include "app/simulate/SimulatedLaunch.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "adpolicy/AdConstants.h"
#include "ads/AdsTypes.h"
#include "analytics/AnalyticsTypes.h"
#include "app/AdFigures.h"
#include "app/AdLayerChecks.h"
#include "app/Bot.h"
#include "app/FrameStep.h"
#include "app/Game.h"
#include "app/PlatformServices.h"
#include "app/simulate/EventExport.h"
#include "app/simulate/FastPlayer.h"
#include "backends/sim/SimMediationSdk.h"
#include "backends/sqlite/SqlitePrefsStore.h"
#include "engine/Clock.h"
#include "platform/MediationSdk.h"

namespace app::simulate {
namespace {

/// The clock step of a fast launch in the background: nothing is on screen, so coarse
/// frames, landing on the frame the player comes back in.
double BackgroundStep(double secondsLeft) {
    const double frames = std::ceil(secondsLeft / kFrameSeconds - 1e-6);
    return std::clamp(frames, 1.0, static_cast<double>(FastPlayer::kCoarseFrames)) * kFrameSeconds;
}

/// What a new process of the app starts with.
void ResetLaunchState() {
    adpolicy::AdConstants::ResetToInitialValues();
    ads::ResetStatics();
    analytics::ResetStatics();
}

int FullScreenShows(const AdFigures& figures) {
    using platform::AdFormat;
    return figures.of(AdFormat::Interstitial).shows + figures.of(AdFormat::Rewarded).shows +
           figures.of(AdFormat::AppOpen).shows;
}

int FullScreenCloses(const AdFigures& figures) {
    using platform::AdFormat;
    return figures.of(AdFormat::Interstitial).closes + figures.of(AdFormat::Rewarded).closes +
           figures.of(AdFormat::AppOpen).closes;
}

void CountFigures(const AdFigures& figures, SessionResult& result) {
    using platform::AdFormat;
    result.shows[static_cast<std::size_t>(FullScreenKind::Interstitial)] =
        figures.of(AdFormat::Interstitial).shows;
    result.shows[static_cast<std::size_t>(FullScreenKind::Rewarded)] =
        figures.of(AdFormat::Rewarded).shows;
    result.shows[static_cast<std::size_t>(FullScreenKind::AppOpen)] =
        figures.of(AdFormat::AppOpen).shows;
    for (AdFormat format : {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                            AdFormat::Rewarded, AdFormat::AppOpen}) {
        const AdFigures::Format& f = figures.of(format);
        result.requests += f.requests;
        result.fills += f.fills;
        result.revenue += f.revenue;
        result.opportunities += f.opportunities;
        result.shownOpportunities += f.shown;
    }
    result.fullScreenGaps = figures.fullScreenGaps();
}

}  // namespace

SessionResult PlayLaunch(const Options& options, const std::filesystem::path& assetsDir,
                         const PlayerModel& model, ModelRandom& random, const LevelPlay& play,
                         PlayerEvents* events) {
    ResetLaunchState();
    SessionResult result;
    engine::VirtualClock clock;
    LaunchEvents launchEvents(events, clock);
    {
        Game game(options, clock, assetsDir);
        launchEvents.Attach(game);
        // The figures listen to the backend itself, as the headless runner's do.
        platform::sim::SimMediationSdk& network = game.platformServices().mediation();
        const auto figures = std::make_unique<AdFigures>(network, clock);
        const auto covered = [&network] { return network.AdOnScreen().has_value(); };
        Bot bot(game.engine(), game.pointer(), options.seed, options.levels,
                [](const std::string&) {});
        bot.SetScreenCovered(covered);
        std::optional<FastPlayer> fast;
        if (play.table) {
            fast.emplace(game.engine(), bot, *play.table, options.seed, covered);
        }
        FramePlayer& player = fast ? static_cast<FramePlayer&>(*fast) : bot;
        game.Boot();
        const std::int64_t budget = bot.FrameBudget();
        int levelsSeen = 0;
        int closesSeen = 0;
        // Whether the player is in the background, and the end of that spell in real seconds.
        // (A flag and a double, not an optional: under ThreadSanitizer at -O2, g++ 12 warns
        // that the optional's value may be read uninitialised, which it never is.)
        bool inBackground = false;
        double backUntil = 0.0;
        for (std::int64_t frame = 0; frame < budget && !bot.Done(); ++frame) {
            const double now = clock.RealSeconds();
            if (inBackground && now >= backUntil) {
                game.engine().SetApplicationPaused(false);
                inBackground = false;
            }
            FrameStep step;
            if (fast) {
                step.physics = false;
                step.seconds = inBackground ? BackgroundStep(backUntil - now) : fast->StepSeconds();
            }
            StepFrame(game, clock, inBackground ? nullptr : &player, step);
            if (inBackground) {
                continue;
            }
            // The count, not Summarise, whose hash walks the level's objects.
            const auto levels = static_cast<int>(bot.CompletedLevels().size());
            if (levels > levelsSeen) {
                levelsSeen = levels;
                // At the start of the next level the player may switch to another app.
                if (random.Chance(model.backgroundChancePerLevel)) {
                    inBackground = true;
                    backUntil = clock.RealSeconds() + model.backgroundSeconds.Draw(random);
                    game.engine().SetApplicationPaused(true);
                }
            }
            if (FullScreenCloses(*figures) > closesSeen) {
                closesSeen = FullScreenCloses(*figures);
                const double minutes = clock.RealSeconds() / 60.0;
                const double perMinute = minutes > 0.0 ? FullScreenShows(*figures) / minutes : 0.0;
                if (random.Chance(model.quitAfterAd.Chance(perMinute))) {
                    result.endedAfterAd = true;
                    break;
                }
            }
        }
        result.levels = bot.Summarise().levels;
        result.gameSeconds = clock.RealSeconds();
        if (play.recordLevels) {
            for (const Bot::LevelRecord& r : bot.CompletedLevels()) {
                result.playedLevels.push_back({r.asset, r.playSeconds, r.grabs});
            }
        }
        CountFigures(*figures, result);
        game.adChecks().Finish();
        result.violations = static_cast<int>(game.adChecks().invariants().violationCount());
        game.prefs().Flush();
    }
    ResetLaunchState();
    return result;
}

}  // namespace app::simulate
