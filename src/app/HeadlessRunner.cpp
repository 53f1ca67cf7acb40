#include "app/HeadlessRunner.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "app/Game.h"
#include "engine/Log.h"

namespace app {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
/// Frames of a headless run that names neither frames nor levels: ten seconds of game time.
constexpr std::int64_t kDefaultFrames = 600;

}  // namespace

int RunHeadless(const Options& options, const std::filesystem::path& assetsDir) {
    const auto wallStart = std::chrono::steady_clock::now();
    engine::VirtualClock clock;
    std::int64_t frames = options.frames > 0 ? options.frames : kDefaultFrames;
    try {
        Game game(options, clock, assetsDir);
        engine::Log::Info("webgrab headless: seed " + std::to_string(options.seed) +
                          ", data folder " + game.dataDir().string());
        game.Boot();
        for (std::int64_t i = 0; i < frames; ++i) {
            clock.Advance(kFrameSeconds);
            game.engine().Tick();
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        std::printf("summary: frames %lld, game time %.2f s, wall time %.3f s, scene %s\n",
                    static_cast<long long>(game.engine().time().frameCount()),
                    game.engine().time().time(), wall, game.engine().activeSceneName().c_str());
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("webgrab could not run: ") + e.what());
        return 1;
    }
    return 0;
}

}  // namespace app
