/*
 * Converts the run's Options to the "options" object of a capture and back. CapturedOptionsJson
 * writes every member each time, with null for an unset optional, and ReadCapturedOptions requires
 * each of them, so the two must change together. Reading reports the first problem as text and
 * does not let the JSON library's exceptions out.
 */
#include "app/CapturedOptions.h"

#include <nlohmann/json.hpp>

#include "backends/sim/Faults.h"

namespace app {

using engine::serial::Json;

Json CapturedOptionsJson(const Options& options) {
    Json json;
    json["headless"] = options.headless;
    json["check"] = options.check;
    // Null keeps "no frame count given" apart from a count of 0.
    json["frames"] = options.frames ? Json(*options.frames) : Json(nullptr);
    json["levels"] = options.levels;
    json["seed"] = options.seed;
    json["dataDir"] = options.dataDir.string();
    json["assetsDir"] = options.assetsDir.string();
    json["screenshot"] = options.screenshot.string();
    json["bot"] = options.bot;
    json["stats"] = options.stats;
    json["level"] = options.level;
    json["scene"] = options.scene;
    json["device"] = options.device;
    json["remote"] = options.remote;
    json["backgrounds"] = Json::array();
    for (const BackgroundStay& stay : options.backgrounds) {
        json["backgrounds"].push_back({{"at", stay.at}, {"duration", stay.duration}});
    }
    json["offlines"] = Json::array();
    for (const OfflineSpell& spell : options.offlines) {
        // Both branches have to be Json for the conditional to compile; an empty Json is null,
        // which the reader turns back into no duration.
        json["offlines"].push_back(
            {{"at", spell.at}, {"duration", spell.duration ? Json(*spell.duration) : Json()}});
    }
    // As written on the command line, with the numbers the text may round kept exact.
    json["faults"] = Json::array();
    for (const platform::sim::Fault& fault : options.faults) {
        json["faults"].push_back({{"fault", platform::sim::ToString(fault)},
                                  {"seconds", fault.seconds},
                                  {"chance", fault.when.chance}});
    }
    json["remoteSet"] = Json::array();
    // Written as a list of pairs, not as one object, so the order and any repeated key survive.
    for (const auto& [key, value] : options.remoteOverrides) {
        json["remoteSet"].push_back({{"key", key}, {"value", value}});
    }
    return json;
}

// Fills a local Options and hands it over at the end, so `out` keeps its old value whenever a
// message is returned.
std::string ReadCapturedOptions(const Json& json, Options& out) {
    Options o;
    // Names the member being read, for the handler at the end. It has to be set before each
    // access: with a stale value, a bad "seed" would be reported as "options.levels".
    const char* member = "options";
    try {
        if (!json.is_object()) {
            return "options is not an object";
        }
        member = "headless";
        o.headless = json.at(member).get<bool>();
        member = "check";
        o.check = json.at(member).get<bool>();
        member = "frames";
        // at() still throws when the member is missing; only an explicit null leaves the count
        // unset.
        if (!json.at(member).is_null()) {
            o.frames = json.at(member).get<std::int64_t>();
        }
        member = "levels";
        o.levels = json.at(member).get<int>();
        member = "seed";
        o.seed = json.at(member).get<std::uint64_t>();
        member = "dataDir";
        o.dataDir = json.at(member).get<std::string>();
        member = "assetsDir";
        o.assetsDir = json.at(member).get<std::string>();
        member = "screenshot";
        o.screenshot = json.at(member).get<std::string>();
        member = "bot";
        o.bot = json.at(member).get<bool>();
        member = "stats";
        o.stats = json.at(member).get<bool>();
        member = "level";
        o.level = json.at(member).get<int>();
        member = "scene";
        o.scene = json.at(member).get<std::string>();
        member = "device";
        o.device = json.at(member).get<std::string>();
        member = "remote";
        o.remote = json.at(member).get<std::string>();
        member = "backgrounds";
        // A fault inside an entry is reported under the list's name: an entry without "duration"
        // gives "options.backgrounds is missing or not what a capture writes".
        for (const Json& stay : json.at(member)) {
            o.backgrounds.push_back(
                {stay.at("at").get<double>(), stay.at("duration").get<double>()});
        }
        member = "offlines";
        for (const Json& spell : json.at(member)) {
            OfflineSpell s{spell.at("at").get<double>(), std::nullopt};
            if (!spell.at("duration").is_null()) {
                s.duration = spell.at("duration").get<double>();
            }
            o.offlines.push_back(s);
        }
        member = "faults";
        for (const Json& entry : json.at(member)) {
            platform::sim::Fault fault;
            const std::string text = entry.at("fault").get<std::string>();
            // ParseFault returns its complaint instead of throwing, so it is passed on here with
            // the text that caused it and does not reach the general message below.
            if (std::string wrong = platform::sim::ParseFault(text, fault); !wrong.empty()) {
                std::string problem = "faults: \"" + text + "\": ";
                problem += wrong;
                return problem;
            }
            // These two replace what ParseFault took from the text, whose numbers may be rounded,
            // so they must come after it.
            fault.seconds = entry.at("seconds").get<double>();
            fault.when.chance = entry.at("chance").get<double>();
            o.faults.push_back(fault);
        }
        member = "remoteSet";
        for (const Json& entry : json.at(member)) {
            o.remoteOverrides.emplace_back(entry.at("key").get<std::string>(),
                                           entry.at("value").get<std::string>());
        }
    } catch (const nlohmann::json::exception&) {
        return std::string("options.") + member + " is missing or not what a capture writes";
    }
    // Reached only when every member has been read; the empty string returned next is the sign of
    // success.
    out = std::move(o);
    return {};
}

}  // namespace app
