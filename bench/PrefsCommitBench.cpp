// What the end-of-frame save costs: the save of a frame that completes a level (the two level
// counters change, one transaction, synchronised to the disk) against the save of a frame that
// changes nothing. The file lives in a fresh folder under the system's temporary folder, or
// under WEBGRAB_BENCH_DIR when set (to measure the disk that holds the real data folder).
//
//   webgrab_bench --benchmark_filter=PrefsSave

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "backends/sqlite/SqlitePrefsStore.h"
#include "engine/Log.h"
#include "gameplay/LevelManager.h"

namespace {

/// A store of the size a played game has, in a folder of its own.
class BenchStore {
  public:
    BenchStore() {
        const char* base = std::getenv("WEBGRAB_BENCH_DIR");
        std::string pattern =
            (std::filesystem::path(base && *base ? base : "/tmp") / "webgrab-prefs-XXXXXX")
                .string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot make a folder from " + pattern);
        }
        dir_ = pattern;
        store_ = std::make_unique<platform::SqlitePrefsStore>(
            dir_ / platform::SqlitePrefsStore::kFileName);
        // The keys a game holds after its first launches.
        for (const char* key : {"GameSession", "ADS_KEY", "RATE_KEY", "AppOpenSplash"}) {
            store_->SetInt(key, 1);
        }
        store_->SetString("Device_Settings", std::string(600, 'x'));
        store_->Commit();
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    platform::SqlitePrefsStore& store() { return *store_; }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<platform::SqlitePrefsStore> store_;
};

void BM_PrefsSaveOfALevelCompletion(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    BenchStore bench;
    platform::SqlitePrefsStore& store = bench.store();
    int completed = 0;
    for (auto _ : state) {
        ++completed;
        store.SetInt(gameplay::LevelManager::kCurrentLevelKey, completed);
        store.SetInt(gameplay::LevelManager::kActualLevelKey, completed % 5);
        if (!store.Commit()) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_PrefsSaveOfALevelCompletion)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_PrefsSaveOfAnUnchangedFrame(benchmark::State& state) {
    BenchStore bench;
    platform::SqlitePrefsStore& store = bench.store();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Commit());
    }
}
BENCHMARK(BM_PrefsSaveOfAnUnchangedFrame)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

}  // namespace
