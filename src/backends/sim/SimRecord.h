#pragma once

#include <cstdint>
#include <string>

#include "engine/DateTime.h"
#include "engine/serialization/JsonFwd.h"

namespace engine {
class Engine;
}  // namespace engine

namespace platform::sim {

class JsonLinesFile;
struct SimSettings;

/// The record file of the simulated SDKs, "sim-record.jsonl" in the data folder: every call a
/// simulator receives and every answer it gives later, one compact JSON object per line,
/// appended run after run and rotated at a bounded size ("sim-record.1.jsonl" and
/// "sim-record.2.jsonl" hold the older lines; see JsonLinesFile). A run's lines begin with its
/// run line, which names the run, and a file that rotation begins within a run starts with it
/// again:
///
///   {"run":"12/23/2026
///   20:31:07","product":"webgrab","version":"0.1.0","seed":9,"settingsFile":"sim-settings.json","settings":{"dependencyStatus":"Available",...}}
///
/// "run" is the machine's local time at the start (the one figure that differs between two
/// runs with the same seed and settings), "settingsFile" is null when the file was absent and
/// the defaults hold, and "settings" are the simulator settings in effect, every key included.
/// Every other line records one call or answer, in the order they happened:
///
///   {"frame":3,"service":"NativeAlert","call":"ShowAlert","title":"No Internet",...}
///
/// "frame" is the engine's frame count at the call, "service" the platform interface and
/// "call" the operation (an answer given later is named for what it answers, e.g.
/// "DependencyCheckAnswer"); a fault injected into a simulator is a line with "fault" in
/// place of "call". Each simulator's header lists the members of its records.
class SimRecord {
  public:
    /// The file name of the record in the data folder.
    static constexpr const char* kFileName = "sim-record.jsonl";

    /// What names a run.
    struct Run {
        engine::DateTime started;
        std::string product;
        std::string version;
        std::uint64_t seed = 0;
        /// False when the settings file was absent and the defaults are in effect.
        bool settingsFromFile = false;
    };

    /// Appends the run line of `run` with `settings` (the values in effect) to `file`, as its
    /// heading.
    static void WriteRunLine(JsonLinesFile& file, const Run& run, const SimSettings& settings);

    /// The start of a call record: {"frame":F,"service":S,"call":C}; the simulator adds the
    /// call's own members.
    static engine::serial::Json Call(const engine::Engine& engine, const char* service,
                                     const char* call);
    /// The record of a fault that acts (docs/faults.md): {"frame":F,"service":S,
    /// "fault":"remote:pending","occasion":N}, N counting the fault's occasions from 1.
    static engine::serial::Json Fault(const engine::Engine& engine, const char* service,
                                      const std::string& fault, std::uint64_t occasion);
};

}  // namespace platform::sim
