/*
 * Answers custom events with one result fixed at construction. CustomEvent turns the event's map
 * into an array of key, type and value objects, then files and logs the record before returning,
 * so an event is recorded whatever the configured answer is.
 */
#include "backends/sim/SimEngineAnalytics.h"

#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/SimRecord.h"
#include "backends/sim/SimTimers.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/serialization/JsonRecord.h"

namespace platform::sim {

SimEngineAnalytics::SimEngineAnalytics(SimTimers& timers, JsonLinesFile& file,
                                       const SimSettings& settings)
    : timers_(timers), file_(file), result_(settings.engineAnalyticsAnswer) {}

EngineAnalyticsResult SimEngineAnalytics::CustomEvent(
    const std::string& name, const std::map<std::string, EngineEventValue>& data) {
    engine::serial::Json record =
        SimRecord::Call(timers_.engine(), "EngineAnalytics", "CustomEvent");
    record["name"] = name;
    engine::serial::Json entries = engine::serial::Json::array();
    for (const auto& [key, value] : data) {
        engine::serial::Json entry = {{"key", key}};
        // The held alternative decides the type text, so a 1 stored as an integer stays distinct
        // from a 1 stored as a double.
        if (const auto* text = std::get_if<std::string>(&value)) {
            entry["type"] = "string";
            entry["value"] = *text;
        } else if (const auto* number = std::get_if<double>(&value)) {
            entry["type"] = "double";
            entry["value"] = *number;
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            entry["type"] = "int";
            entry["value"] = *integer;
        } else {
            // Whatever is left must be a bool: std::get throws on another alternative, so a type
            // added to the variant needs its own branch above.
            entry["type"] = "bool";
            entry["value"] = std::get<bool>(value);
        }
        entries.push_back(std::move(entry));
    }
    record["data"] = std::move(entries);
    record["result"] = ToString(result_);
    file_.Append(record);
    engine::Log::Debug("SimEngineAnalytics: " + engine::serial::DumpJson(record));
    return result_;
}

}  // namespace platform::sim
