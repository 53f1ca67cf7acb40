// The frames of a level change: the bot plays the seeded game headless through several levels,
// and each frame from the one that finishes a level (it destroys the level and asks for the
// next) to a second after it is timed. A level change's work (reading and parsing the next
// level's file, placing its copy, dressing its characters with skins and emojis) falls in these
// frames; the figure is the worst of them, against the worst of every other frame of the run.
//
//   [WEBGRAB_BENCH_LEVEL_CHANGES=N] webgrab_bench --benchmark_filter=LevelChange
//                                                 [--benchmark_repetitions=N]
//
// Each change counts once, by its costliest frame: the figures are the median, the 99th
// percentile and the largest of those over the run's changes (6 unless the variable says), by
// CPU time and by the wall clock, and how many changes went over the target.
//
// Each frame is timed twice: by the main thread's CPU time (the game's own work, which a busy
// machine's other programs do not inflate) and by the wall clock (which also holds any wait for
// the loader's helper thread, and whatever else the machine did meanwhile).
//
// The frames of a change are paced as a window paces them (the frame, then the drawing and the
// wait for the display): each begins kChangeFramePace after the one before. Frames outside a
// change run back to back, as the headless runner does.
//
// Target: no frame of a level change costs more than 0.5 ms of the game's own work
// (worst_change_frame_us, CPU time), in any of 1,000 changes (changes_over_target 0).

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/Bot.h"
#include "app/Game.h"
#include "app/Options.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "gameplay/LevelManager.h"

namespace {

constexpr int kDefaultLevelChanges = 6;
constexpr double kTargetUs = 500.0;

int LevelChanges() {
    const char* env = std::getenv("WEBGRAB_BENCH_LEVEL_CHANGES");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : kDefaultLevelChanges;
}

/// The value below which `share` of `sorted` lies (nearest rank).
double Percentile(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) {
        return 0.0;
    }
    const auto rank = static_cast<std::size_t>(share * static_cast<double>(sorted.size()));
    return sorted[std::min(rank, sorted.size() - 1)];
}
/// Frames timed after the one that finishes a level: one second of game time.
constexpr int kChangeFrames = 60;
/// The time a window gives a frame: 250 frames a second, faster than any display here.
constexpr auto kChangeFramePace = std::chrono::microseconds(4000);
constexpr double kFrameSeconds = 1.0 / 60.0;

/// The main thread's CPU time in microseconds.
double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

std::filesystem::path BenchAssetsDir() {
    if (const char* env = std::getenv("WEBGRAB_ASSETS")) {
        return env;
    }
    return std::filesystem::path(WEBGRAB_SOURCE_DIR) / "assets";
}

std::filesystem::path BenchDataDir() {
    const char* base = std::getenv("WEBGRAB_BENCH_DIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/webgrab-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a data folder under " + pattern);
    }
    return pattern;
}

void BM_LevelChangeFrames(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    double worstChange = 0.0;
    double worstChangeWall = 0.0;
    double worstOther = 0.0;
    double changeTotal = 0.0;
    long changeFrames = 0;
    int changes = 0;
    const int levelChanges = LevelChanges();
    // Each change's costliest frame, by CPU time and by the wall clock.
    std::vector<double> changeCpu;
    std::vector<double> changeWall;
    for (auto _ : state) {
        const std::filesystem::path dataDir = BenchDataDir();
        {
            engine::VirtualClock clock;
            app::Options options;
            options.dataDir = dataDir;
            options.seed = 9;
            app::Game game(options, clock, BenchAssetsDir());
            app::Bot bot(game.engine(), game.pointer(), options.seed, levelChanges + 1,
                         [](const std::string&) {});
            game.Boot();
            int level = gameplay::LevelManager::CurrentLevelNum();
            int left = 0;  // frames of the current change still to time
            auto next = std::chrono::steady_clock::now();
            for (std::int64_t i = 0; i < bot.FrameBudget() && !bot.Done(); ++i) {
                if (left > 0) {
                    std::this_thread::sleep_until(next);
                }
                bot.BeforeFrame();
                clock.Advance(kFrameSeconds);
                const auto start = std::chrono::steady_clock::now();
                const double cpuStart = ThreadCpuMicros();
                game.engine().Tick();
                const double us = ThreadCpuMicros() - cpuStart;
                const auto end = std::chrono::steady_clock::now();
                bot.AfterFrame();
                const double wall = std::chrono::duration<double, std::micro>(end - start).count();
                if (const int now = gameplay::LevelManager::CurrentLevelNum(); now != level) {
                    level = now;
                    left = kChangeFrames + 1;
                    ++changes;
                    changeCpu.push_back(0.0);
                    changeWall.push_back(0.0);
                }
                if (left > 0) {
                    --left;
                    worstChange = std::max(worstChange, us);
                    worstChangeWall = std::max(worstChangeWall, wall);
                    changeCpu.back() = std::max(changeCpu.back(), us);
                    changeWall.back() = std::max(changeWall.back(), wall);
                    changeTotal += us;
                    ++changeFrames;
                    next = start + kChangeFramePace;
                } else {
                    worstOther = std::max(worstOther, us);
                }
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
    if (changes == 0) {
        state.SkipWithError("the bot finished no level");
        return;
    }
    state.counters["worst_change_frame_us"] = worstChange;
    state.counters["worst_change_frame_wall_us"] = worstChangeWall;
    state.counters["change_frame_mean_us"] = changeTotal / static_cast<double>(changeFrames);
    state.counters["worst_other_frame_us"] = worstOther;
    state.counters["level_changes"] = changes;
    std::sort(changeCpu.begin(), changeCpu.end());
    std::sort(changeWall.begin(), changeWall.end());
    state.counters["change_p50_us"] = Percentile(changeCpu, 0.50);
    state.counters["change_p99_us"] = Percentile(changeCpu, 0.99);
    state.counters["change_max_us"] = changeCpu.back();
    state.counters["change_p50_wall_us"] = Percentile(changeWall, 0.50);
    state.counters["change_p99_wall_us"] = Percentile(changeWall, 0.99);
    state.counters["change_max_wall_us"] = changeWall.back();
    state.counters["changes_over_target"] = static_cast<double>(
        changeCpu.end() - std::upper_bound(changeCpu.begin(), changeCpu.end(), kTargetUs));
}
BENCHMARK(BM_LevelChangeFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
