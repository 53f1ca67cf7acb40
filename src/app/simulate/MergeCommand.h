#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/simulate/ShardResult.h"
#include "app/simulate/SummaryOutput.h"

namespace CLI {
class App;
}  // namespace CLI

namespace app::simulate {

/// The options that cut a what-if run into shards for other machines and join the shards again.
struct ShardOptions {
    /// "I/N"; empty: the whole run.
    std::string shard;
    /// The result file of the slice played.
    std::string out;
    /// The result files to merge instead of playing.
    std::vector<std::string> merge;
};

/// Adds --shard, --out and --merge to the simulate command line.
void AddShardOptions(CLI::App& cli, ShardOptions& options);

/// After the command line is parsed: the slice to play (1/1 without --shard), or none with
/// `error` saying what does not go together. --merge takes its run from its files and so only
/// the output options (--csv, --json, --chart) besides; --shard needs --out, and a slice's
/// figures are not a run's, so it takes no output options.
std::optional<ShardSlice> CheckShardOptions(const CLI::App& cli, const ShardOptions& options,
                                            std::string& error);

/// `webgrab simulate --merge FILES...`: reads the shard results, checks that they are all the
/// shards of one run, and prints and writes what that run prints and writes (the same table,
/// CSV, JSON and chart). Returns 0, kUsageExitCode with a line on stderr when a file is not a
/// shard result or the files are not exactly the shards of one run, 1 when an output cannot be
/// written.
int RunMerge(const std::vector<std::string>& files, const SummaryFiles& outputs);

}  // namespace app::simulate
