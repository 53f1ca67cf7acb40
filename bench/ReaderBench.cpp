// Every reader of a file against the two documents a hostile or broken file can be: an object
// of many members and a deep nesting, at 10,000, 100,000 and 1,000,000 members or levels.
// Each run reads the file once, from the disk, through the reader's public operation; the
// figure is the time of that read.
//
//   webgrab_bench --benchmark_filter=Reader
//
// Targets: the wide document reads in time linear in its size (well under a second), the
// deep one ends in an error line and not a crash.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "ads/AdsIds.h"
#include "backends/assets/FileResourceLoader.h"
#include "backends/sim/SimSettings.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/serialization/JsonError.h"
#include "engine/serialization/JsonRecord.h"

namespace {

/// {<first>, "m0": 0, "m1": 0, ...}: `size` members after the reader's own first member.
std::string Wide(const std::string& first, int size) {
    // The caller's first member must not be empty, because each generated member brings its own
    // leading comma. With size 2 and a "kind" member first, the text ends in ,"m0":0,"m1":0 and
    // the closing brace.
    std::string text = "{" + first;
    for (int i = 0; i < size; ++i) {
        text += ",\"m" + std::to_string(i) + "\":0";
    }
    return text + "}";
}

/// <prefix> then `size` nested arrays, closed, then <suffix>.
std::string Deep(const std::string& prefix, const std::string& suffix, int size) {
    // Openers and closers are equal in number, so the text stays well-formed JSON and depth is its
    // one unusual trait: 3 levels give [[[]]] between prefix and suffix.
    const auto levels = static_cast<std::size_t>(size);
    return prefix + std::string(levels, '[') + std::string(levels, ']') + suffix;
}

// A scene whose size lies in its object list, not in unknown members. The objects share the name
// "o" but have distinct ids, o0, o1 and so on, so no two ids collide.
std::string ManyObjects(int size) {
    std::string text = R"({"kind":"scene","objects":[)";
    for (int i = 0; i < size; ++i) {
        // The comma goes before every object but the first. The std::string wrapper is needed
        // because two character pointers cannot be added.
        text += (i ? "," : "") + std::string(R"({"name":"o","id":"o)") + std::to_string(i) + "\"}";
    }
    return text + "]}";
}

// Owns a fresh temporary directory for one benchmark run and deletes it, with its contents, when
// the run ends.
class Folder {
  public:
    Folder() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "webgrab-bench-XXXXXX");
        path_ = mkdtemp(pattern.data());
    }
    ~Folder() {
        // With an error code, remove_all reports a file system failure instead of throwing, which
        // in a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    void Write(const std::string& relative, const std::string& text) const {
        const auto file = path_ / relative;
        // The relative name may hold a subfolder, as Scenes/Bench.json does, and opening an output
        // stream does not create directories.
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a reader opens the file.
        std::ofstream(file, std::ios::binary) << text;
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Selects both the file name in FileOf and the call in Read; a new enumerator needs a case in
// both, and the two must agree on where the file lies.
enum class Reader { Scene, Template, Material, SimSettings, AdsSettings, Record };

// Builds a new engine and loader per call, so nothing a loader kept from an earlier read can
// answer this one. That set-up and the shutdown run inside the timed loop of Run and are part of
// the figure.
void Read(Reader reader, const Folder& folder) {
    // Declared before the engine, which is configured with its address: locals are destroyed in
    // reverse order, so the clock outlives the engine.
    engine::VirtualClock clock;
    engine::EngineConfig config;
    config.clock = &clock;
    engine::Engine engine(config);
    platform::FileResourceLoader loader(engine, folder.Path());
    switch (reader) {
        case Reader::Scene:
            benchmark::DoNotOptimize(loader.LoadScene("Bench"));
            break;
        // Both go through the general Load under the same name, so only the text of the document,
        // with its "kind" member, tells these two runs apart.
        case Reader::Template:
        case Reader::Material:
            benchmark::DoNotOptimize(loader.Load("Bench"));
            break;
        case Reader::SimSettings:
            // Takes the folder, whereas the ads reader below takes the full path; FileOf supplies
            // the matching file name for both.
            benchmark::DoNotOptimize(platform::sim::SimSettings::Load(folder.Path()));
            break;
        case Reader::AdsSettings:
            ads::AdsIds::LoadFromFile(folder.Path() / ads::AdsIds::kFileName);
            break;
        // Parses straight into the SimSettings record, without SimSettings::Load around it. A
        // JsonError counts as a normal end of the read, since a refused document is an expected
        // outcome; other exceptions pass through.
        case Reader::Record: {
            std::ifstream in(folder.Path() / "record.json", std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            try {
                engine::serial::ReadOptions options;
                options.fileName = "record.json";
                benchmark::DoNotOptimize(
                    engine::serial::FromJson<platform::sim::SimSettings>(text, options));
            } catch (const engine::serial::JsonError&) {
            }
            break;
        }
    }
    engine.Shutdown();
}

std::string FileOf(Reader reader) {
    switch (reader) {
        case Reader::Scene:
            return "Scenes/Bench.json";
        case Reader::Template:
        case Reader::Material:
            return "Bench.json";
        case Reader::SimSettings:
            return platform::sim::SimSettings::kFileName;
        case Reader::AdsSettings:
            return ads::AdsIds::kFileName;
        case Reader::Record:
            return "record.json";
    }
    // Reached only by a value that matches no enumerator, as each case above returns.
    return {};
}

// The document is built and written before the loop starts, so neither is timed.
void Run(benchmark::State& state, Reader reader, const std::string& text) {
    Folder folder;
    folder.Write(FileOf(reader), text);
    for (auto _ : state) {
        Read(reader, folder);
    }
    // The document's size in bytes, reported beside the time so that growth in one can be compared
    // with growth in the other.
    state.counters["bytes"] = static_cast<double>(text.size());
}

// Each Arg becomes a separate run and arrives as state.range(0), from which make builds the text.
// The generator is moved into the lambda because the lambda runs long after Register has returned.
void Register(const char* name, Reader reader, std::function<std::string(int)> make) {
    benchmark::RegisterBenchmark(name,
                                 [reader, make = std::move(make)](benchmark::State& state) {
                                     Run(state, reader, make(static_cast<int>(state.range(0))));
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Arg(10000)
        ->Arg(100000)
        ->Arg(1000000);
}

// The initialiser runs during static initialisation, which puts the benchmarks in the library's
// list before main looks for them. The stored value carries no other meaning.
const bool kRegistered = [] {
    Register("Reader/Scene/Wide", Reader::Scene,
             [](int n) { return Wide(R"("kind":"scene")", n); });
    Register("Reader/Scene/ManyObjects", Reader::Scene, ManyObjects);
    Register("Reader/Scene/Deep", Reader::Scene,
             [](int n) { return Deep(R"({"kind":"scene","objects":)", "}", n); });
    Register("Reader/Template/Wide", Reader::Template,
             [](int n) { return Wide(R"("kind":"template")", n); });
    Register("Reader/Template/Deep", Reader::Template,
             [](int n) { return Deep(R"({"kind":"template","root":)", "}", n); });
    Register("Reader/Material/Wide", Reader::Material,
             [](int n) { return Wide(R"("kind":"material")", n); });
    Register("Reader/Material/Deep", Reader::Material,
             [](int n) { return Deep(R"({"kind":"material","color":)", "}", n); });
    Register("Reader/SimSettings/Wide", Reader::SimSettings,
             [](int n) { return Wide(R"("reviewRequestFails":true)", n); });
    Register("Reader/SimSettings/Deep", Reader::SimSettings,
             [](int n) { return Deep(R"({"installedPackages":)", "}", n); });
    Register("Reader/AdsSettings/Wide", Reader::AdsSettings,
             [](int n) { return Wide(R"("SDKKey":"")", n); });
    Register("Reader/AdsSettings/Deep", Reader::AdsSettings,
             [](int n) { return Deep(R"({"SDKKey":)", "}", n); });
    // Uses the same texts as the SimSettings pair, so the difference between the two shows what
    // the loading around the parse costs.
    Register("Reader/Record/Wide", Reader::Record,
             [](int n) { return Wide(R"("reviewRequestFails":true)", n); });
    Register("Reader/Record/Deep", Reader::Record,
             [](int n) { return Deep(R"({"installedPackages":)", "}", n); });
    return true;
}();

}  // namespace
