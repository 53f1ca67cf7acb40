// The steady-state frame of the gameplay scene against the bare physics step of the same world:
// the level with six characters (LevelPrefabs/Level4) while the hand drags one of them, and the
// heap allocations each frame makes. One physics step per frame (the frame lasts exactly one
// fixed step), so that the two figures compare directly.
//
//   webgrab_bench [--benchmark_repetitions=N]
//
// Targets: no heap allocation in a steady-state frame (the counter counts operator new; the
// physics library allocates through its own allocator), and a frame no slower than 1.25 times
// the bare step.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "builtins/Camera.h"
#include "builtins/PhysicsSystem.h"
#include "builtins/Rigidbody.h"
#include "builtins/ScriptedPointer.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "gameplay/GameManager.h"
#include "gameplay/GrabableCharacter.h"
#include "gameplay/Level.h"
#include "gameplay/LevelManager.h"
#include "gameplay/Player.h"
#include "platform/sqlite/SqlitePrefsStore.h"

// --- Counting allocations ---------------------------------------------------------------------

namespace {
std::size_t allocations = 0;

void* Allocate(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++allocations;
    const std::size_t a = static_cast<std::size_t>(align);
    void* p = nullptr;
    if (posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size ? size : 1) != 0) {
        throw std::bad_alloc();
    }
    return p;
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

// --- The scene --------------------------------------------------------------------------------

namespace {

constexpr int kSixCharacterLevel = 4;

std::filesystem::path AssetsDir() {
    if (const char* env = std::getenv("WEBGRAB_ASSETS")) {
        return env;
    }
    return std::filesystem::path(WEBGRAB_SOURCE_DIR) / "assets";
}

/// The gameplay scene on Level4, dressed, with one character held by the hand.
class DragScene {
  public:
    DragScene() {
        char pattern[] = "/tmp/webgrab-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            throw std::runtime_error("cannot make a data folder");
        }
        dataDir_ = pattern;
        app::Options options;
        options.dataDir = dataDir_;
        options.seed = 3;
        game_ = std::make_unique<app::Game>(options, clock_, AssetsDir());
        game_->prefs().SetInt(gameplay::LevelManager::kActualLevelKey, kSixCharacterLevel);
        game_->Boot(app::Game::kGameplaySceneIndex);
        for (int i = 0; i < 90; ++i) {
            Step();
        }
        auto* manager = gameplay::GameManager::instance.Get();
        if (!manager || !manager->CurrentLevel() ||
            manager->CurrentLevel()->characters.size() != 6) {
            throw std::runtime_error("the six-character level did not load from " +
                                     AssetsDir().string());
        }
        player_ = game_->engine().FindObjectOfType<gameplay::Player>();
        const auto camera = game_->engine().FindObjectOfType<builtins::Camera>();
        // Hold the character nearest the middle by its heaviest part.
        const auto& target = *manager->CurrentLevel()->characters[2];
        glm::vec3 torso = target.transform().position();
        float heaviest = 0.0f;
        for (const engine::Transform* part : target.transform().children()) {
            if (auto rb = part->gameObject().GetComponent<builtins::Rigidbody>()) {
                if (rb->mass > heaviest) {
                    heaviest = rb->mass;
                    torso = part->position();
                }
            }
        }
        const glm::vec3 s = camera->WorldToScreenPoint(torso);
        grabAt_ = {s.x, s.y};
        game_->pointer().Press(grabAt_);
        Step();
        if (!player_->isDragging) {
            throw std::runtime_error("the hand caught nothing");
        }
        // Settle into the drag.
        for (int i = 0; i < 120; ++i) {
            Frame();
        }
    }
    ~DragScene() {
        game_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }

    /// One frame of one fixed step while the pointer sways in a small circle.
    void Frame() {
        ++frame_;
        const float phase = static_cast<float>(frame_) * 0.05f;
        game_->pointer().MoveTo(
            grabAt_ + glm::vec2(std::cos(phase) * 60.0f, 80.0f + std::sin(phase) * 40.0f));
        Step();
    }
    void Step() {
        clock_.Advance(game_->engine().fixedDeltaTime());
        game_->engine().Tick();
    }
    void BarePhysicsStep() { game_->physics().world().Step(game_->engine().fixedDeltaTime()); }
    bool Holding() const { return player_ && player_->isDragging && player_->grabbedObject; }

  private:
    std::filesystem::path dataDir_;
    engine::VirtualClock clock_;
    std::unique_ptr<app::Game> game_;
    engine::Ref<gameplay::Player> player_;
    glm::vec2 grabAt_{0.0f};
    long frame_ = 0;
};

void BM_SteadyStateFrame(benchmark::State& state) {
    DragScene scene;
    std::size_t allocated = 0;
    std::size_t worst = 0;
    for (auto _ : state) {
        const std::size_t before = allocations;
        scene.Frame();
        const std::size_t made = allocations - before;
        allocated += made;
        worst = std::max(worst, made);
    }
    if (!scene.Holding()) {
        state.SkipWithError("the drag ended during the run");
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    state.counters["worst_frame_allocs"] = static_cast<double>(worst);
}
BENCHMARK(BM_SteadyStateFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_BarePhysicsStep(benchmark::State& state) {
    DragScene scene;
    std::size_t allocated = 0;
    for (auto _ : state) {
        const std::size_t before = allocations;
        scene.BarePhysicsStep();
        allocated += allocations - before;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BarePhysicsStep)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

/// Prints the frame's cost relative to the bare step after the usual report (medians when the
/// run has repetitions, else the single figures).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name;
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median) {
                times_[name] = run.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto frame = times_.find("BM_SteadyStateFrame");
        const auto step = times_.find("BM_BarePhysicsStep");
        if (frame != times_.end() && step != times_.end() && step->second > 0.0) {
            std::printf("frame / bare physics step: %.3f (target at most 1.25)\n",
                        frame->second / step->second);
        }
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
