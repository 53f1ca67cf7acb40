/*
 * Splits a run's players into slices, writes and reads the result file of one slice, and joins the
 * slices into one run again. Parse and Holds decide who plays what, ShardText lays the rows out in
 * a fixed order, and ReadShard checks a file against its own slice and run before MergeShards
 * compares the shards with each other. The merge relies on those earlier checks: it uses a slice's
 * index as a position without testing its range again. Failures come back as an empty optional
 * with the reason in error.
 */
#include "app/simulate/ShardResult.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>
#include <tuple>

namespace app::simulate {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// The whole of `text` as a number from 1 to int's largest; none otherwise.
std::optional<int> PositiveInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading space or plus sign and stops at the first character that is no
    // digit, so "4x" fails because last is not end. A number too large for int sets ec, and "-3"
    // parses but falls to the test for less than 1.
    const auto [last, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || last != end || value < 1) {
        return std::nullopt;
    }
    return value;
}

std::string Quoted(const fs::path& file) {
    return "\"" + file.string() + "\"";
}

/// The members of two run objects whose values differ, or that one of them lacks.
std::vector<std::string> Differences(const json& a, const json& b) {
    // A set names a key once though both runs have it, and puts the names in alphabetical order
    // for the message.
    std::set<std::string> keys;
    for (const json* run : {&a, &b}) {
        for (const auto& [key, value] : run->items()) {
            keys.insert(key);
        }
    }
    std::vector<std::string> differ;
    for (const std::string& key : keys) {
        // The contains tests come first because at throws on a missing key.
        if (!a.contains(key) || !b.contains(key) || a.at(key) != b.at(key)) {
            differ.push_back(key);
        }
    }
    return differ;
}

std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) {
        out += (out.empty() ? "" : ", ") + w;
    }
    return out;
}

}  // namespace

// Cuts at the first slash and requires both sides to be whole numbers: "2/4" gives index 2 of 4,
// while "5/4" fails the comparison and "1/2/3" fails because "2/3" is not a number.
std::optional<ShardSlice> ShardSlice::Parse(std::string_view text, std::string& error) {
    const std::size_t slash = text.find('/');
    if (slash != std::string_view::npos) {
        const std::optional<int> index = PositiveInt(text.substr(0, slash));
        const std::optional<int> count = PositiveInt(text.substr(slash + 1));
        if (index && count && *index <= *count) {
            return ShardSlice{*index, *count};
        }
    }
    error = "--shard \"" + std::string(text) +
            "\" is not a shard: it takes I/N, the slice I of N counted from 1 (1/4 to 4/4)";
    return std::nullopt;
}

// The remainder counts from 0 and the index from 1: with a count of 4, player 5 leaves 1 and
// belongs to index 2. The count must not be 0.
bool ShardSlice::Holds(std::uint64_t player) const {
    return player % static_cast<std::uint64_t>(count) == static_cast<std::uint64_t>(index - 1);
}

std::string ShardSlice::ToString() const {
    return std::to_string(index) + "/" + std::to_string(count);
}

// Throws the JSON library's exception when the run has no variants member or a variant has no
// name; ReadShard makes its first call inside its try block for that reason.
std::vector<std::string> ShardResult::VariantNames() const {
    std::vector<std::string> names;
    for (const json& v : run.at("variants")) {
        names.push_back(v.at("name").get<std::string>());
    }
    return names;
}

int ShardResult::Sessions() const {
    return run.at("sessions").get<int>();
}

std::string ShardText(const ShardResult& shard) {
    // Sorts pointers, so the caller's rows are neither copied nor moved.
    std::vector<const SessionResult*> ordered;
    for (const SessionResult& r : shard.rows) {
        ordered.push_back(&r);
    }
    std::sort(ordered.begin(), ordered.end(), [](const SessionResult* a, const SessionResult* b) {
        return std::tie(a->variant, a->player, a->session) <
               std::tie(b->variant, b->player, b->session);
    });
    // The format and version first, for a reader who opens the file.
    const nlohmann::ordered_json head = {
        {"format", ShardResult::kFormat},
        {"version", ShardResult::kVersion},
        {"shard", {{"index", shard.slice.index}, {"count", shard.slice.count}}},
        {"run", nlohmann::ordered_json::parse(shard.run.dump())}};
    // ordered_json keeps the members as listed above; plain json would sort them by name and put
    // the run before the version.
    std::string text = head.dump();
    // The rows last, one a line: "...}" becomes "...,\n"rows": [\n{row},\n{row}\n]}".
    text.pop_back();
    text += ",\n\"rows\": [";
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        text += (i == 0 ? "\n" : ",\n") + ToJson(*ordered[i]).dump();
    }
    // Without rows this still closes a valid document, with an empty array.
    text += "\n]}\n";
    return text;
}

std::optional<ShardResult> ReadShard(const fs::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the shard result " + Quoted(file);
        return std::nullopt;
    }
    json doc;
    try {
        doc = json::parse(in);
    } catch (const json::exception& e) {
        error = Quoted(file) + " is not JSON, so not a shard result: " + e.what();
        return std::nullopt;
    }
    const auto format = doc.is_object() ? doc.find("format") : doc.end();
    // The test against end comes before the dereference, so a document without the member is
    // turned away here too.
    if (!doc.is_object() || format == doc.end() || *format != ShardResult::kFormat) {
        error = Quoted(file) +
                " is not a shard result of webgrab simulate (--shard I/N --out FILE writes one)";
        return std::nullopt;
    }
    // A missing version reads as null, which differs from the number and appears as null in the
    // message.
    if (doc.value("version", json()) != ShardResult::kVersion) {
        error = Quoted(file) + " is a shard result of version " +
                doc.value("version", json()).dump() + "; this webgrab reads version " +
                std::to_string(ShardResult::kVersion);
        return std::nullopt;
    }
    ShardResult shard;
    try {
        shard.slice.index = doc.at("shard").at("index").get<int>();
        shard.slice.count = doc.at("shard").at("count").get<int>();
        // Both comparisons together also force the count to be at least 1, which Holds needs for
        // its remainder further down.
        if (shard.slice.index < 1 || shard.slice.index > shard.slice.count) {
            error = Quoted(file) + " names shard " + shard.slice.ToString() +
                    ", which no run has: shards run from 1/N to N/N";
            return std::nullopt;
        }
        shard.run = doc.at("run");
        // The run is read before the rows, because each row's variant is checked against this
        // number.
        const std::size_t variants = shard.VariantNames().size();
        if (variants == 0 || shard.Sessions() < 1) {
            error = Quoted(file) + " is a shard of a run with no variants or no sessions";
            return std::nullopt;
        }
        for (const json& row : doc.at("rows")) {
            shard.rows.push_back(ReadSessionResult(row));
            const SessionResult& r = shard.rows.back();
            // The sign is tested first, since a negative index cast to size_t would become a huge
            // number.
            if (r.variant < 0 || static_cast<std::size_t>(r.variant) >= variants) {
                error = Quoted(file) + " holds a row of variant " + std::to_string(r.variant) +
                        ", which its run does not have";
                return std::nullopt;
            }
            if (!shard.slice.Holds(r.player)) {
                error = Quoted(file) + " is shard " + shard.slice.ToString() +
                        " but holds a row of player " + std::to_string(r.player) +
                        ", whom another shard plays";
                return std::nullopt;
            }
        }
    } catch (const json::exception& e) {
        // Covers a missing member or a wrong type anywhere in the block, including those
        // ReadSessionResult throws on.
        error = Quoted(file) + " is not a whole shard result: " + e.what();
        return std::nullopt;
    }
    return shard;
}

std::optional<ShardResult> MergeShards(const std::vector<std::pair<fs::path, ShardResult>>& shards,
                                       std::string& error) {
    if (shards.empty()) {
        error = "no shard results to merge";
        return std::nullopt;
    }
    // The first shard is the yardstick for the run and the count of the others.
    const auto& [firstFile, first] = shards.front();
    const int count = first.slice.count;
    // One slot per slice, null until its shard turns up; the pointers refer to the caller's list.
    std::vector<const fs::path*> byIndex(static_cast<std::size_t>(count), nullptr);
    for (const auto& [file, shard] : shards) {
        if (shard.run != first.run) {
            error = Quoted(file) + " is a shard of another run than " + Quoted(firstFile) +
                    ": they differ in " + Join(Differences(shard.run, first.run)) +
                    " (a merge joins the shards of one run)";
            return std::nullopt;
        }
        // Must stay ahead of the slot lookup: an index is at most its own shard's count, so equal
        // counts keep it inside byIndex. A shard 7/8 next to 1/4 would otherwise reach slot 6 of
        // 4.
        if (shard.slice.count != count) {
            error = Quoted(file) + " is shard " + shard.slice.ToString() + " and " +
                    Quoted(firstFile) + " shard " + first.slice.ToString() +
                    ": the shards of one run are cut in the same number of slices";
            return std::nullopt;
        }
        // A reference to the slot itself, so assigning to seen below marks the slice as taken.
        const fs::path*& seen = byIndex[static_cast<std::size_t>(shard.slice.index - 1)];
        if (seen != nullptr) {
            error = Quoted(*seen) + " and " + Quoted(file) + " are both shard " +
                    shard.slice.ToString() + ": give each shard once";
            return std::nullopt;
        }
        seen = &file;
    }
    std::vector<std::string> missing;
    // Collects the gaps to report them together: with 1/4 and 3/4 given, the message names shards
    // 2/4, 4/4.
    for (int i = 0; i < count; ++i) {
        if (byIndex[static_cast<std::size_t>(i)] == nullptr) {
            missing.push_back(ShardSlice{i + 1, count}.ToString());
        }
    }
    if (!missing.empty()) {
        error = std::string(missing.size() == 1 ? "shard " : "shards ") + Join(missing) +
                (missing.size() == 1 ? " is" : " are") + " missing: a merge takes all " +
                std::to_string(count) + " shards of the run";
        return std::nullopt;
    }
    // The slice keeps its default 1/1, which holds every player, as fits a whole run.
    ShardResult merged;
    merged.run = first.run;
    // Rows are joined in the order the shards were given; Summarise and ShardText sort for
    // themselves.
    for (const auto& [file, shard] : shards) {
        merged.rows.insert(merged.rows.end(), shard.rows.begin(), shard.rows.end());
    }
    const std::vector<std::string> names = merged.VariantNames();
    for (std::size_t v = 0; v < names.size(); ++v) {
        // Sessions is a number per variant, so a run of 1000 sessions with two variants needs 1000
        // rows of each, and 999 of one stops the merge.
        const auto held = std::count_if(
            merged.rows.begin(), merged.rows.end(),
            [v](const SessionResult& r) { return static_cast<std::size_t>(r.variant) == v; });
        if (held != merged.Sessions()) {
            error = "the shards hold " + std::to_string(held) + " sessions of the variant \"" +
                    names[v] + "\" where the run has " + std::to_string(merged.Sessions()) +
                    ": a shard result was cut or edited";
            return std::nullopt;
        }
    }
    return merged;
}

}  // namespace app::simulate
