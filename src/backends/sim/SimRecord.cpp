/*
 * Builds the JSON objects that open a run and describe each simulated call or fault; only the run
 * line is written here, while the other two are returned for the caller to complete and append.
 */
#include "backends/sim/SimRecord.h"

#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/SimSettings.h"
#include "engine/Engine.h"
#include "engine/serialization/JsonRecord.h"

namespace platform::sim {

void SimRecord::WriteRunLine(JsonLinesFile& file, const Run& run, const SimSettings& settings) {
    engine::serial::Json line = engine::serial::Json::object();
    line["run"] = run.started.ToString();
    line["product"] = run.product;
    line["version"] = run.version;
    line["seed"] = run.seed;
    // The explicit Json gives both branches one type, so nullptr becomes a JSON null.
    line["settingsFile"] =
        run.settingsFromFile ? engine::serial::Json(SimSettings::kFileName) : nullptr;
    engine::serial::WriteContext context;
    line["settings"] = engine::serial::ToJsonValue(settings, context);
    file.AppendHeading(line);
}

engine::serial::Json SimRecord::Call(const engine::Engine& engine, const char* service,
                                     const char* call) {
    engine::serial::Json record = engine::serial::Json::object();
    // The frame is read now, so a record has to be built in the frame of the event it describes.
    record["frame"] = engine.time().frameCount();
    record["service"] = service;
    record["call"] = call;
    return record;
}

// `occasion` is stored as given: the caller does the counting.
engine::serial::Json SimRecord::Fault(const engine::Engine& engine, const char* service,
                                      const std::string& fault, std::uint64_t occasion) {
    engine::serial::Json record = engine::serial::Json::object();
    record["frame"] = engine.time().frameCount();
    record["service"] = service;
    record["fault"] = fault;
    record["occasion"] = occasion;
    return record;
}

}  // namespace platform::sim
