#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/simulate/SessionResult.h"

namespace app::simulate {

/// The slice of a run's players one process plays: shard `index` of `count`, counted from 1 as
/// job arrays number their tasks. Player p is in shard (p mod count) + 1, so the shards of one
/// count hold every player of the run exactly once, and each holds players from all of it
/// (short and long ones alike).
struct ShardSlice {
    int index = 1;
    int count = 1;

    /// "I/N" with 1 <= I <= N; none, with `error` saying what the option takes, otherwise.
    static std::optional<ShardSlice> Parse(std::string_view text, std::string& error);
    bool Holds(std::uint64_t player) const;
    /// "I/N".
    std::string ToString() const;
};

/// What one shard of a run played, as its result file holds it: the slice, what identifies the
/// run, and the rows of the slice's players under every variant.
// Only the JSON library's own noexcept destructor can throw (an allocation while it takes a
// deep document apart), as everywhere that library is used.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct ShardResult {
    static constexpr const char* kFormat = "webgrab simulate shard";
    static constexpr int kVersion = 1;

    ShardSlice slice;
    /// Every option the figures depend on, by content rather than by file name (the program's
    /// version, seed, sessions, player, variants, devices and player model): two shards belong
    /// to one run exactly when their `run` objects are equal. `run["variants"][i]["name"]`
    /// names the variant of the rows' index i.
    nlohmann::json run;
    std::vector<SessionResult> rows;

    /// The names of the run's variants, in the order of the rows' indexes.
    std::vector<std::string> VariantNames() const;
    /// The run's launches per variant.
    int Sessions() const;
};

/// The text of a result file: one JSON document with a row a line, the rows in the order of
/// variant, player and launch (so the file does not depend on the order the workers finished).
std::string ShardText(const ShardResult& shard);

/// The shard `file` holds; none, with `error` naming the file and what is wrong with it, when
/// it cannot be read, is not a shard result of this version, or holds rows its slice cannot
/// have (a variant the run does not have, a player of another slice).
std::optional<ShardResult> ReadShard(const std::filesystem::path& file, std::string& error);

/// The rows of one run from its shards, each given with the file it came from (to name it in
/// `error`). None when the shards are not exactly the shards of one run: shards of different
/// runs or counts, one slice twice, a slice missing, or rows fewer or more than the run's
/// sessions of a variant.
std::optional<ShardResult> MergeShards(
    const std::vector<std::pair<std::filesystem::path, ShardResult>>& shards, std::string& error);

}  // namespace app::simulate
