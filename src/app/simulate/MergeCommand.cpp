/*
 * Handles the command line for splitting a simulation run into shards and joining the results.
 * AddShardOptions registers the options, CheckShardOptions judges their combination once parsing
 * has filled them, and RunMerge reads the shard files, merges their rows and reports the figures.
 */
#include "app/simulate/MergeCommand.h"

#include <cstdio>
#include <set>
#include <utility>

#include <CLI/CLI.hpp>

#include "app/ExitCodes.h"

namespace app::simulate {

// The options are bound to the fields of `options` by reference, so that object must stay alive
// until the command line has been parsed.
void AddShardOptions(CLI::App& cli, ShardOptions& options) {
    cli.add_option("--shard", options.shard,
                   "play only the slice I of N of the players (counted from 1) and write it "
                   "with --out, for --merge");
    cli.add_option("--out", options.out,
                   "write the players' rows here, as a shard result (with --calibrate: the level "
                   "table, default level-table.json)");
    cli.add_option("--merge", options.merge,
                   "merge these shard results into the figures of their run instead of playing")
        ->expected(1, -1);
}

std::optional<ShardSlice> CheckShardOptions(const CLI::App& cli, const ShardOptions& options,
                                            std::string& error) {
    const std::set<std::string> outputs = {"--csv", "--json", "--chart"};
    if (!options.merge.empty()) {
        // Goes through whatever options are registered, so one added later is refused beside
        // --merge unless it is listed in `outputs`.
        for (const CLI::Option* option : cli.get_options()) {
            const std::string name = option->get_name();
            if (option->count() > 0 && name != "--merge" && outputs.count(name) == 0) {
                error = "--merge takes the run's options from its files: leave out " + name;
                return std::nullopt;
            }
        }
        return ShardSlice{};
    }
    // --out alone is accepted here, because --calibrate uses it too.
    if (options.shard.empty()) {
        return ShardSlice{};
    }
    if (options.out.empty()) {
        error = "--shard " + options.shard + " needs --out FILE: the slice's rows go there";
        return std::nullopt;
    }
    for (const std::string& name : outputs) {
        // CLI11's count throws for an unregistered name, so the three output options must exist on
        // `cli` before this check runs.
        if (cli.count(name) > 0) {
            error = "--shard plays a slice, whose figures are not the run's: give " + name +
                    " to --merge";
            return std::nullopt;
        }
    }
    return ShardSlice::Parse(options.shard, error);
}

int RunMerge(const std::vector<std::string>& files, const SummaryFiles& outputs) {
    std::vector<std::pair<std::filesystem::path, ShardResult>> shards;
    std::string error;
    for (const std::string& file : files) {
        // Reading stops at the first file that fails, before anything is printed to stdout.
        std::optional<ShardResult> shard = ReadShard(file, error);
        if (!shard) {
            std::fprintf(stderr, "webgrab simulate: %s\n", error.c_str());
            return kUsageExitCode;
        }
        shards.emplace_back(file, std::move(*shard));
    }
    const std::optional<ShardResult> run = MergeShards(shards, error);
    if (!run) {
        std::fprintf(stderr, "webgrab simulate: %s\n", error.c_str());
        return kUsageExitCode;
    }
    const std::vector<std::string> names = run->VariantNames();
    // The figures are computed anew from all merged rows, not combined from figures per shard.
    const std::vector<VariantSummary> summaries = SummariseVariants(names, run->rows);
    std::printf("%s", SummaryTable(summaries).c_str());
    std::printf("merged %zu shards: %d sessions per variant, %zu variants, seed %s\n",
                shards.size(), run->Sessions(), names.size(),
                run->run.value("seed", nlohmann::json()).dump().c_str());
    // The table is already on stdout here, so a failed file write changes the exit code but does
    // not lose the figures.
    return WriteSummaryFiles(summaries, outputs) ? 0 : kRunFailedExitCode;
}

}  // namespace app::simulate
