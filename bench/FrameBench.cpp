// The steady-state frame of the gameplay scene against the physics work of the same frames, on
// the level with six characters (LevelPrefabs/Level4), and the heap allocations each frame
// makes. Two frames: the hand drags one character while the other five sway (BM_SteadyStateFrame),
// and the hand sweeps one character through the other five, flung and lying in a heap, so that
// the bodies tumble in contact as after a fling in play (BM_FlungPileFrame). Each has its own
// floor (BM_ReplayedPhysicsFrame, BM_ReplayedPileFrame).
//
// A frame lasts what a headless frame does (1/60 s), so it runs the fixed steps the game runs
// (five in six frames at 50 steps per second). The floor replays on the same world exactly what
// those frames handed the physics world (the animated poses, the drag anchor, the steps),
// recorded once from an identical scene, and checks that it ends where the frames ended.
//
//   webgrab_bench --benchmark_filter='BM_SteadyStateFrame|BM_ReplayedPhysicsFrame|Pile'
//                 [--benchmark_repetitions=N]
//
// Targets: no heap allocation in a steady-state frame, neither by operator new nor by the
// physics library through its allocator hook, and a frame no slower than 1.15 times its floor
// (both frames).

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
#include <utility>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "backends/bullet/PhysicsHeap.h"
#include "backends/sqlite/SqlitePrefsStore.h"
#include "builtins/Camera.h"
#include "builtins/PhysicsStepInput.h"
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

// --- Counting allocations ---------------------------------------------------------------------

namespace {
std::size_t allocations = 0;
/// Blocks the physics library's allocator hook took from the C heap (its pools' chunks
/// included), whatever its pools served.
std::size_t PhysicsAllocations() {
    return platform::bullet::PhysicsHeap::HeapBlocks();
}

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
/// A headless frame.
constexpr double kFrameSeconds = 1.0 / 60.0;
/// Frames each benchmark runs: the same frames, from the same start, in every run.
constexpr int kFrames = 18000;

std::filesystem::path AssetsDir() {
    if (const char* env = std::getenv("WEBGRAB_ASSETS")) {
        return env;
    }
    return std::filesystem::path(WEBGRAB_SOURCE_DIR) / "assets";
}

/// The gameplay scene on Level4, dressed, with one character held by the hand; in a pile scene
/// the other five have been flung first and lie in a heap, and the hand sweeps the held one
/// through them. Every instance of a kind is the same scene in the same state.
class DragScene {
  public:
    explicit DragScene(bool pile = false) : pile_(pile) {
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
        for (int i = 0; i < 108; ++i) {
            Step();
        }
        auto* manager = gameplay::GameManager::instance.Get();
        if (!manager || !manager->CurrentLevel() ||
            manager->CurrentLevel()->characters.size() != 6) {
            throw std::runtime_error("the six-character level did not load from " +
                                     AssetsDir().string());
        }
        level_ = manager->CurrentLevel();
        player_ = game_->engine().FindObjectOfType<gameplay::Player>();
        camera_ = game_->engine().FindObjectOfType<builtins::Camera>();
        // Hold the character nearest the middle by its heaviest part.
        const engine::Ref<gameplay::GrabableCharacter> held = level_->characters[2];
        if (pile_) {
            // The others first: each caught, lifted a little and let go, to land in a heap.
            const auto others = level_->characters;
            for (const auto& other : others) {
                if (other == held) {
                    continue;
                }
                const glm::vec2 at = ScreenOf(TorsoOf(*other));
                game_->pointer().Press(at);
                Step();
                for (int i = 1; i <= 8; ++i) {
                    game_->pointer().MoveTo(at + glm::vec2(0.0f, 10.0f * static_cast<float>(i)));
                    Step();
                }
                game_->pointer().Release();
                for (int i = 0; i < 30; ++i) {
                    Step();
                }
            }
        }
        grabAt_ = ScreenOf(TorsoOf(*held));
        game_->pointer().Press(grabAt_);
        Step();
        if (!player_->isDragging) {
            throw std::runtime_error("the hand caught nothing");
        }
        // Settle into the drag.
        for (int i = 0; i < 144; ++i) {
            Frame();
        }
    }
    ~DragScene() {
        game_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_, ignored);
    }

    /// One frame while the pointer sways in a small circle; in a pile scene, from side to side
    /// low over the floor, through the heap.
    void Frame() {
        ++frame_;
        const float phase = static_cast<float>(frame_) * 0.05f;
        const glm::vec2 offset =
            pile_ ? glm::vec2(std::sin(phase) * 260.0f, 20.0f + std::sin(phase * 2.0f) * 30.0f)
                  : glm::vec2(std::cos(phase) * 60.0f, 80.0f + std::sin(phase) * 40.0f);
        game_->pointer().MoveTo(grabAt_ + offset);
        Step();
    }
    /// The level's bodies awake now.
    int AwakeBodies() {
        int awake = 0;
        CountAwake(level_->transform(), awake);
        return awake;
    }
    void Step() {
        clock_.Advance(kFrameSeconds);
        game_->engine().Tick();
    }
    builtins::PhysicsSystem& physics() { return game_->physics(); }
    bool Holding() const { return player_ && player_->isDragging && player_->grabbedObject; }

    /// The poses of the level's bodies as the physics world has them.
    std::uint64_t BodyHash() {
        std::uint64_t hash = 0xCBF29CE484222325ULL;
        HashTree(level_->transform(), hash);
        return hash;
    }

  private:
    glm::vec2 ScreenOf(const glm::vec3& world) const {
        const glm::vec3 s = camera_->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    /// Where a character's heaviest part is.
    static glm::vec3 TorsoOf(const gameplay::GrabableCharacter& c) {
        glm::vec3 torso = c.transform().position();
        float heaviest = 0.0f;
        for (const engine::Transform* part : c.transform().children()) {
            if (auto rb = part->gameObject().GetComponent<builtins::Rigidbody>()) {
                if (rb->mass > heaviest) {
                    heaviest = rb->mass;
                    torso = part->position();
                }
            }
        }
        return torso;
    }
    void CountAwake(const engine::Transform& t, int& awake) {
        if (auto rb = t.gameObject().GetComponent<builtins::Rigidbody>()) {
            awake += physics().world().GetBodyState(rb->handle()) ==
                     platform::PhysicsWorld::BodyState::Awake;
        }
        for (const engine::Transform* child : t.children()) {
            CountAwake(*child, awake);
        }
    }
    void HashTree(const engine::Transform& t, std::uint64_t& hash) {
        if (auto rb = t.gameObject().GetComponent<builtins::Rigidbody>()) {
            const platform::PhysicsWorld::Pose pose = physics().world().GetBodyPose(rb->handle());
            const float values[] = {pose.position.x, pose.position.y, pose.position.z,
                                    pose.rotation.x, pose.rotation.y, pose.rotation.z,
                                    pose.rotation.w};
            const auto* bytes = reinterpret_cast<const unsigned char*>(values);
            for (std::size_t i = 0; i < sizeof(values); ++i) {
                hash = (hash ^ bytes[i]) * 0x100000001B3ULL;
            }
        }
        for (const engine::Transform* child : t.children()) {
            HashTree(*child, hash);
        }
    }

    std::filesystem::path dataDir_;
    engine::VirtualClock clock_;
    std::unique_ptr<app::Game> game_;
    engine::Ref<gameplay::Level> level_;
    engine::Ref<gameplay::Player> player_;
    engine::Ref<builtins::Camera> camera_;
    bool pile_ = false;
    glm::vec2 grabAt_{0.0f};
    long frame_ = 0;
};

/// What kFrames frames of a fresh DragScene handed the physics world, frame by frame, and where
/// they left its bodies.
struct Recording {
    std::vector<builtins::PhysicsStepInput> inputs;
    /// Frame i's inputs start at frameStart[i]; one more entry closes the last frame.
    std::vector<std::size_t> frameStart;
    std::uint64_t endHash = 0;
    /// The level's bodies awake after a frame, on average (counted here, outside the timing).
    double meanAwake = 0.0;
};

Recording Record(bool pile) {
    Recording r;
    DragScene scene(pile);
    r.inputs.reserve(static_cast<std::size_t>(kFrames) * 40);
    scene.physics().Record(&r.inputs);
    long awake = 0;
    for (int i = 0; i < kFrames; ++i) {
        r.frameStart.push_back(r.inputs.size());
        scene.Frame();
        awake += scene.AwakeBodies();
    }
    r.frameStart.push_back(r.inputs.size());
    r.meanAwake = static_cast<double>(awake) / kFrames;
    scene.physics().Record(nullptr);
    r.endHash = scene.BodyHash();
    return r;
}

const Recording& TheRecording(bool pile = false) {
    static const Recording drag = Record(false);
    if (!pile) {
        return drag;
    }
    static const Recording heap = Record(true);
    return heap;
}

/// Heap blocks taken by operator new and by the physics library since construction.
class AllocationCount {
  public:
    std::size_t Take() {
        const std::size_t now = allocations + PhysicsAllocations();
        const std::size_t made = now - last_;
        last_ = now;
        return made;
    }

  private:
    std::size_t last_ = allocations + PhysicsAllocations();
};

void ReportAllocations(benchmark::State& state, std::size_t heap, std::size_t physics,
                       std::size_t worst) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(heap), benchmark::Counter::kAvgIterations);
    state.counters["physics_allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(physics), benchmark::Counter::kAvgIterations);
    state.counters["worst_frame_allocs"] = static_cast<double>(worst);
}

void RunFrames(benchmark::State& state, bool pile) {
    const std::uint64_t expected = TheRecording(pile).endHash;
    DragScene scene(pile);
    std::size_t heap = 0;
    std::size_t physics = 0;
    std::size_t worst = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = allocations;
        const std::size_t physicsBefore = PhysicsAllocations();
        scene.Frame();
        const std::size_t heapMade = allocations - heapBefore;
        const std::size_t physicsMade = PhysicsAllocations() - physicsBefore;
        heap += heapMade;
        physics += physicsMade;
        worst = std::max(worst, heapMade + physicsMade);
    }
    if (!scene.Holding()) {
        state.SkipWithError("the drag ended during the run");
    } else if (scene.BodyHash() != expected) {
        state.SkipWithError("the frames did not move the world as the recorded ones did");
    }
    ReportAllocations(state, heap, physics, worst);
    // The same frames as the recording's: as many bodies awake.
    state.counters["awake_bodies"] = TheRecording(pile).meanAwake;
}

void ReplayFrames(benchmark::State& state, bool pile) {
    const Recording& recording = TheRecording(pile);
    DragScene scene(pile);
    builtins::PhysicsSystem& physics = scene.physics();
    std::size_t heap = 0;
    std::size_t physicsMade = 0;
    std::size_t worst = 0;
    std::size_t frame = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = allocations;
        const std::size_t physicsBefore = PhysicsAllocations();
        const std::size_t end = recording.frameStart[frame + 1];
        for (std::size_t i = recording.frameStart[frame]; i < end; ++i) {
            physics.Apply(recording.inputs[i]);
        }
        ++frame;
        const std::size_t heapFrame = allocations - heapBefore;
        const std::size_t physicsFrame = PhysicsAllocations() - physicsBefore;
        heap += heapFrame;
        physicsMade += physicsFrame;
        worst = std::max(worst, heapFrame + physicsFrame);
    }
    if (scene.BodyHash() != recording.endHash) {
        state.SkipWithError("the replay did not move the world as the recorded frames did");
    }
    ReportAllocations(state, heap, physicsMade, worst);
}

void BM_SteadyStateFrame(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_SteadyStateFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

void BM_ReplayedPhysicsFrame(benchmark::State& state) {
    ReplayFrames(state, false);
}
BENCHMARK(BM_ReplayedPhysicsFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

void BM_FlungPileFrame(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_FlungPileFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

void BM_ReplayedPileFrame(benchmark::State& state) {
    ReplayFrames(state, true);
}
BENCHMARK(BM_ReplayedPileFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);

/// Prints the frame's cost relative to its physics floor after the usual report (medians when
/// the run has repetitions, else the single figures).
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
                cpuTimes_[name] = run.GetAdjustedCPUTime();
                const auto heap = run.counters.find("allocs_per_frame");
                const auto physics = run.counters.find("physics_allocs_per_frame");
                if (heap != run.counters.end() && physics != run.counters.end()) {
                    allocations_[name] = {heap->second.value, physics->second.value};
                }
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        Ratio("frame / replayed physics frame", "BM_SteadyStateFrame", "BM_ReplayedPhysicsFrame");
        Ratio("pile frame / replayed pile frame", "BM_FlungPileFrame", "BM_ReplayedPileFrame");
        for (const auto& [name, counts] : allocations_) {
            std::printf("%s: %.4f heap and %.4f physics allocations per frame (target 0)\n",
                        name.c_str(), counts.first, counts.second);
        }
    }

  private:
    void Ratio(const char* label, const std::string& frameName, const std::string& floorName) {
        const auto frame = times_.find(frameName);
        const auto floor = times_.find(floorName);
        if (frame != times_.end() && floor != times_.end() && floor->second > 0.0 &&
            cpuTimes_[floor->first] > 0.0) {
            std::printf("%s: %.3f real time, %.3f CPU time (target at most 1.15)\n", label,
                        frame->second / floor->second,
                        cpuTimes_[frame->first] / cpuTimes_[floor->first]);
        }
    }

    std::map<std::string, double> times_;
    std::map<std::string, double> cpuTimes_;
    std::map<std::string, std::pair<double, double>> allocations_;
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
