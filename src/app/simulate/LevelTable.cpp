/*
 * Stores, checks and samples measured level plays. Load reads a file's bytes and hands them to
 * Read, which checks the document's frame and passes each template entry to ReadTemplate; the
 * first problem ends the reading, and no partly filled table is returned. Write produces the same
 * JSON shape from a table, and Draw picks one stored sample with the caller's random generator.
 */
#include "app/simulate/LevelTable.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

namespace app::simulate {
namespace {

using nlohmann::json;

/// Longer than any level a player finishes: a figure above it is not a measurement.
constexpr double kMostPlaySeconds = 3600.0;

// Keeps four decimals, so 7.433333 is written as 7.4333; a table read back can differ from the
// measured one by that rounding.
double Rounded(double seconds) {
    return std::round(seconds * 1e4) / 1e4;
}

// Returns an empty string on success, otherwise the problem without the file's name, which Read
// puts in front. Samples before a bad one are already in `table` by then, so the caller must drop
// the table on failure.
std::string ReadTemplate(const json& entry, LevelTable& table, std::set<int>& seen) {
    // The order of these tests matters: indexing a const JSON object by a missing key is
    // undefined, so contains comes first, and the range is checked before the index is narrowed to
    // int.
    if (!entry.is_object() || !entry.contains("template") ||
        !entry["template"].is_number_integer() || entry["template"].get<long long>() < 0 ||
        entry["template"].get<long long>() > 1'000'000) {
        return "each entry of \"templates\" needs \"template\": a level template index from 0";
    }
    const int level = entry["template"].get<int>();
    const std::string where = "template " + std::to_string(level);
    if (!seen.insert(level).second) {
        return where + " is listed twice";
    }
    const auto samples = entry.find("samples");
    if (samples == entry.end() || !samples->is_array() || samples->empty()) {
        return where + " has no \"samples\": a list of [play seconds, grabs]";
    }
    // Reached only with a non-empty list, so a template that reads successfully has at least one
    // sample.
    std::vector<LevelTable::Sample>& out = table.templates[level];
    for (const json& s : *samples) {
        if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number_integer()) {
            return where + ": a sample is [play seconds, grabs], as [7.5, 3]";
        }
        const double seconds = s[0].get<double>();
        if (!std::isfinite(seconds) || seconds <= 0.0 || seconds > kMostPlaySeconds) {
            return where + ": play seconds must be above 0 and at most an hour, not " + s[0].dump();
        }
        if (s[1].get<long long>() < 1 || s[1].get<long long>() > 100'000) {
            return where + ": a level takes at least 1 grab, not " + s[1].dump();
        }
        out.push_back({seconds, s[1].get<int>()});
    }
    return {};
}

}  // namespace

// An unknown template returns before the generator is touched, so it uses up no random number.
std::optional<LevelTable::Sample> LevelTable::Draw(int level, ModelRandom& random) const {
    const auto it = templates.find(level);
    if (it == templates.end() || it->second.empty()) {
        return std::nullopt;
    }
    const std::vector<Sample>& samples = it->second;
    // Uniform is below 1, so with 4 samples a draw of 0.6 gives 2.4 and picks index 2. The
    // std::min below keeps the index valid should the product round up to the size.
    const auto pick =
        static_cast<std::size_t>(random.Uniform() * static_cast<double>(samples.size()));
    return samples[std::min(pick, samples.size() - 1)];
}

std::string LevelTable::Write() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The map iterates by ascending template index, so equal tables give identical text.
    for (const auto& [level, samples] : templates) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (const Sample& s : samples) {
            rows.push_back(nlohmann::ordered_json::array({Rounded(s.playSeconds), s.grabs}));
        }
        list.push_back({{"template", level}, {"samples", std::move(rows)}});
    }
    // One template per line and its samples on it: a diff of two tables stays readable.
    std::string text = "{\"version\": " + std::to_string(kVersion) +
                       ", \"levelsPlayed\": " + std::to_string(levelsPlayed) +
                       ", \"seed\": " + std::to_string(seed) + ",\n \"templates\": [\n";
    // Entries are dumped one at a time to control the line breaks; the comma goes after all but
    // the last, as JSON allows no trailing one.
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += "  " + list[i].dump() + (i + 1 < list.size() ? ",\n" : "\n");
    }
    return text + "]}\n";
}

std::optional<LevelTable> LevelTable::Read(std::string_view text, const std::string& fileName,
                                           std::string& error) {
    // With exceptions switched off, malformed text yields a discarded value, which the test below
    // turns into an error message.
    const json doc = json::parse(text, nullptr, false);
    const std::string lead = "the level table " + fileName + ": ";
    if (doc.is_discarded() || !doc.is_object()) {
        error = lead + "is not a JSON object";
        return std::nullopt;
    }
    // A missing version reads as null, which equals no number, so it is refused just like a
    // different version.
    if (doc.value("version", json()) != json(kVersion)) {
        error = lead + "\"version\" must be " + std::to_string(kVersion) +
                "; measure a new one with webgrab simulate --calibrate";
        return std::nullopt;
    }
    LevelTable table;
    // The two provenance figures are optional: when absent or of another type they stay 0 and the
    // table still loads.
    if (const auto it = doc.find("levelsPlayed"); it != doc.end() && it->is_number_integer()) {
        table.levelsPlayed = it->get<int>();
    }
    if (const auto it = doc.find("seed"); it != doc.end() && it->is_number_unsigned()) {
        table.seed = it->get<std::uint64_t>();
    }
    const auto list = doc.find("templates");
    if (list == doc.end() || !list->is_array() || list->empty()) {
        error = lead + "\"templates\" must list at least one level template";
        return std::nullopt;
    }
    // Shared across all entries, so a repeated template is caught wherever it stands in the list.
    std::set<int> seen;
    for (const json& entry : *list) {
        if (std::string problem = ReadTemplate(entry, table, seen); !problem.empty()) {
            error = lead + problem;
            return std::nullopt;
        }
    }
    return table;
}

std::optional<LevelTable> LevelTable::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the level table " + file.string();
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Read(text, file.string(), error);
}

}  // namespace app::simulate
