/*
 * Runs what-if simulations from the command line: RunSimulate turns options and files into one
 * Plan, PlayAll forks workers that play it, and their rows come back as JSON lines over pipes to
 * be summarised, saved as a shard or turned into a level table. The Plan is filled in before the
 * first fork, so a worker starts with its own copy of it. The unit of work is one variant and one
 * player, and PlayPlayer plays that player's launches in order because they share a data folder.
 * Event export must come after PlayAll and before the work folder is removed.
 */
#include "app/simulate/SimulateCommand.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/SandboxFiles.h"
#include "app/Version.h"
#include "app/simulate/Calibration.h"
#include "app/simulate/EventExport.h"
#include "app/simulate/LevelTable.h"
#include "app/simulate/MergeCommand.h"
#include "app/simulate/PlayerModel.h"
#include "app/simulate/SessionResult.h"
#include "app/simulate/SimulatedLaunch.h"
#include "app/simulate/SummaryOutput.h"
#include "app/simulate/WorkerProcess.h"
#include "backends/sim/MediationSettings.h"
#include "engine/Log.h"
#include "engine/serialization/JsonRecord.h"

namespace app::simulate {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// One variant of the run: the remote-configuration document its players' phones are served,
/// and optionally the sandbox network's settings.
// Only the JSON library's own noexcept destructor can throw (an allocation while it takes a
// deep document apart), as everywhere that library is used.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct Variant {
    std::string name;
    // PlayPlayer writes this into the player's data folder before the first launch, so all
    // launches of that player start from the same document.
    json remoteConfig;
    // Absent and empty differ in RunIdentity, which records null for absent. PlayPlayer treats
    // both alike: no settings file is written unless the device share adds a country.
    std::optional<json> mediationSettings;
};

/// One entry of --devices: a shipped profile (or a profile file), its weight, and the country
/// its players are in (empty: the network settings' own).
struct DeviceShare {
    std::string profile;
    // Relative to the sum of the mix, not a percentage: weights 3 and 1 give about 75% and 25% of
    // the players.
    double weight = 1.0;
    // When set, it replaces any countryCode in the variant's own mediation settings.
    std::string country;
};

// An unreadable file and a malformed one both give nullopt with `error` filled in. Parsing takes
// the stream to its end, so an empty file or text after the document also counts as not JSON.
std::optional<json> ReadJsonFile(const fs::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        error = file.string() + " is not JSON: " + e.what();
        return std::nullopt;
    }
}

/// A variant file is either a remote-configuration document as shipped
/// (sandbox/remote-config/NAME.json), or {"name": ..., "remoteConfig": {...},
/// "mediationSettings": {...}} with both parts optional.
std::optional<Variant> ReadVariant(const fs::path& file, std::string& error) {
    std::optional<json> doc = ReadJsonFile(file, error);
    if (!doc) {
        return std::nullopt;
    }
    if (!doc->is_object()) {
        error = "the variant " + file.string() + " must hold a JSON object";
        return std::nullopt;
    }
    Variant v;
    // The file name without its extension serves as the name unless the wrapped form below
    // supplies a string; a name of another type is ignored.
    v.name = file.stem().string();
    // Either key marks the wrapped form. A file with only "name" is therefore taken whole as a
    // remote configuration, and a plain configuration cannot use either key at its top level
    // without being read as wrapped.
    if (doc->contains("remoteConfig") || doc->contains("mediationSettings")) {
        if (auto it = doc->find("name"); it != doc->end() && it->is_string()) {
            v.name = it->get<std::string>();
        }
        // A wrapped file holding only mediationSettings still gets an empty configuration object
        // here.
        v.remoteConfig = doc->value("remoteConfig", json::object());
        if (auto it = doc->find("mediationSettings"); it != doc->end()) {
            if (!it->is_object()) {
                error = "the variant " + file.string() + ": mediationSettings must be an object";
                return std::nullopt;
            }
            v.mediationSettings = *it;
        }
    } else {
        v.remoteConfig = *doc;
    }
    return v;
}

/// "flagship:3,android8-2gb@IN:1": profiles with weights (1 when left out) and countries.
std::optional<std::vector<DeviceShare>> ReadDeviceMix(const std::string& text, std::string& error) {
    std::vector<DeviceShare> mix;
    std::stringstream in(text);
    // An empty text yields no entries and ends in the "is empty" error, while a gap such as "a,,b"
    // yields an empty entry, refused for naming no profile.
    for (std::string entry; std::getline(in, entry, ',');) {
        DeviceShare share;
        std::string name = entry;
        // The last colon separates the weight, so a profile path may itself contain colons as long
        // as a weight follows. Without one, the text after the path's last colon would be read as
        // the weight.
        if (const std::size_t colon = entry.rfind(':'); colon != std::string::npos) {
            name = entry.substr(0, colon);
            try {
                std::size_t used = 0;
                share.weight = std::stod(entry.substr(colon + 1), &used);
                // std::stod stops quietly at the first character it cannot use: for "3x" it
                // reports 1 character used out of 2, and this comparison turns that into an error.
                if (used != entry.size() - colon - 1) {
                    throw std::invalid_argument("trailing");
                }
            } catch (const std::exception&) {
                // A negative weight sends parse failures into the same refusal as zero and
                // negative numbers.
                share.weight = -1.0;
            }
            // Written as a negated "greater than" so that NaN, which std::stod accepts, is refused
            // too; isfinite refuses infinity. Either would spoil the total in DrawDevice.
            if (!(share.weight > 0.0) || !std::isfinite(share.weight)) {
                error = "--devices entry \"" + entry + "\" has no weight above 0 after its colon";
                return std::nullopt;
            }
        }
        // The weight is already cut off here, so "android8-2gb@IN:1" arrives as "android8-2gb@IN".
        // The first '@' splits it, which means a profile path cannot contain one.
        if (const std::size_t at = name.find('@'); at != std::string::npos) {
            share.country = name.substr(at + 1);
            name = name.substr(0, at);
            const bool letters = share.country.size() == 2 &&
                                 std::all_of(share.country.begin(), share.country.end(),
                                             [](char c) { return c >= 'A' && c <= 'Z'; });
            if (!letters) {
                error = "--devices entry \"" + entry +
                        "\" names a country that is not two capital letters (US, IN, DE)";
                return std::nullopt;
            }
        }
        if (name.empty()) {
            error = "--devices entry \"" + entry + "\" names no device profile";
            return std::nullopt;
        }
        share.profile = name;
        mix.push_back(share);
    }
    if (mix.empty()) {
        error = "--devices is empty: it takes PROFILE[@COUNTRY][:WEIGHT],...";
        return std::nullopt;
    }
    return mix;
}

// Picks a share with probability proportional to its weight by walking the list and subtracting.
// With weights 3 and 1 and a uniform draw of 0.8, pick is 3.2; the first share does not cover it,
// 0.2 remains and the second is chosen. The mix must not be empty, which ReadDeviceMix ensures,
// and the returned reference is valid only as long as the mix.
const DeviceShare& DrawDevice(const std::vector<DeviceShare>& mix, ModelRandom& random) {
    double total = 0.0;
    for (const DeviceShare& d : mix) {
        total += d.weight;
    }
    double pick = random.Uniform() * total;
    for (const DeviceShare& d : mix) {
        if (pick < d.weight) {
            return d;
        }
        pick -= d.weight;
    }
    // Reached only if rounding in the subtractions leaves a remainder that no share covers.
    return mix.back();
}

void WriteJson(const fs::path& file, const json& doc) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << doc.dump(2) << "\n";
}

// Everything a worker needs to play its units. RunSimulate fills it before PlayAll forks; from
// then on it is only read.
struct Plan {
    std::vector<Variant> variants;
    std::vector<DeviceShare> devices;
    PlayerModel model;
    // Launches per variant for the whole run, not for this shard: LaunchesPerPlayer must see the
    // full number so that all shards agree on who the players are.
    int sessions = 0;
    std::uint64_t seed = 1;
    std::string player;
    /// The players this process plays.
    ShardSlice shard;
    fs::path assets;
    // A temporary folder holding each player's data folder and, when events are exported, their
    // event files. RunSimulate creates it and removes it after the run, whether or not the run
    // succeeded.
    fs::path work;
    /// Where the players' event files go; empty: no events are exported.
    fs::path eventsWork;
    // Its table pointer refers to a LevelTable owned by RunSimulate, which must outlive the plan's
    // use.
    LevelPlay play;
    /// The fast player's table as read, for the run's identity; null for the physics player.
    json levelTable;
};

/// What a shard result names its run by: everything the rows depend on, by content.
json RunIdentity(const Plan& plan) {
    json variants = json::array();
    for (const Variant& v : plan.variants) {
        variants.push_back({{"name", v.name},
                            {"remoteConfig", v.remoteConfig},
                            {"mediationSettings", v.mediationSettings.value_or(json())}});
    }
    json devices = json::array();
    for (const DeviceShare& d : plan.devices) {
        devices.push_back({{"profile", d.profile}, {"weight", d.weight}, {"country", d.country}});
    }
    return {{"program", VersionText()},
            {"seed", plan.seed},
            {"sessions", plan.sessions},
            {"player", plan.player},
            {"variants", std::move(variants)},
            {"devices", std::move(devices)},
            {"model", json::parse(engine::serial::ToJson(plan.model))},
            {"levelTable", plan.levelTable}};
}

/// The launches of one simulated player under one variant, in order, in its own data folder.
std::vector<SessionResult> PlayPlayer(const Plan& plan, int variant, std::uint64_t player,
                                      int launches) {
    // The last number takes the place of a session index. Sessions count from 0 and stay far below
    // it, so choosing the device uses a stream of its own, and a player keeps the same device
    // under every variant and in any shard.
    ModelRandom who(ModelRandom::SeedFor(plan.seed, player, 0xFFFF'FFFFu));
    const DeviceShare& device = DrawDevice(plan.devices, who);
    // The variant and the player together make the path unique, so workers running at the same
    // time do not share a data folder.
    const fs::path dataDir =
        plan.work / ("v" + std::to_string(variant)) / ("p" + std::to_string(player));
    fs::create_directories(dataDir);
    const Variant& v = plan.variants[static_cast<std::size_t>(variant)];
    WriteJson(dataDir / SandboxFiles::kRemoteFileName, v.remoteConfig);
    json mediation = v.mediationSettings.value_or(json::object());
    if (!device.country.empty()) {
        // Applied after the variant's settings are copied, so the country from --devices wins. It
        // also creates a settings file for a variant that had none.
        mediation["countryCode"] = device.country;
    }
    if (!mediation.empty()) {
        WriteJson(dataDir / platform::sim::MediationSettings::kFileName, mediation);
    }
    // One recorder spans all of the player's launches, hence its place outside the loop; Finish is
    // called once, after the last launch.
    std::optional<PlayerEvents> events;
    if (!plan.eventsWork.empty()) {
        events.emplace(PlayerEventsFile(plan.eventsWork, variant, player), plan.seed, player);
    }
    std::vector<SessionResult> rows;
    // The data folder is kept between launches, so what one launch saves is there for the next.
    // This is why a player's launches cannot be split among workers.
    for (int session = 0; session < launches; ++session) {
        // The same player draws the same numbers under every variant: the variants are
        // compared on the same players.
        ModelRandom random(ModelRandom::SeedFor(plan.seed, player, static_cast<unsigned>(session)));
        Options options;
        options.headless = true;
        options.dataDir = dataDir;
        options.device = device.profile;
        // Gives the game a seed stream apart from `random`, which draws the player's behaviour.
        // Setting the lowest bit keeps the seed odd and so never zero.
        options.seed = ModelRandom::SeedFor(plan.seed ^ 0x5EED, player, session) | 1u;
        // This is the first draw from `random`; PlayLaunch goes on with the same generator, so
        // adding or moving a draw here shifts every later decision of the launch. A draw of 0.4
        // rounds to 0 and is raised to one level.
        options.levels =
            std::max(1, static_cast<int>(std::lround(plan.model.levelsPerSession.Draw(random))));
        SessionResult r = PlayLaunch(options, plan.assets, plan.model, random, plan.play,
                                     events ? &*events : nullptr);
        r.player = player;
        r.session = session;
        r.variant = variant;
        rows.push_back(std::move(r));
    }
    if (events) {
        events->Finish();
    }
    // Removed as soon as the player is finished, so the work folder holds data only for players
    // now being played.
    fs::remove_all(dataDir);
    return rows;
}

/// The players of the run and how many launches each makes: players are added until the
/// launches reach `sessions`, the last one cut to fit.
std::vector<int> LaunchesPerPlayer(const Plan& plan) {
    std::vector<int> launches;
    int total = 0;
    for (std::uint64_t player = 0; total < plan.sessions; ++player) {
        // A reserved session index again, one below the one PlayPlayer uses for the device, so
        // that the two choices do not share numbers.
        ModelRandom who(ModelRandom::SeedFor(plan.seed, player, 0xFFFF'FFFEu));
        int n = std::max(1, static_cast<int>(std::lround(plan.model.sessionsPerPlayer.Draw(who))));
        // Cutting before adding means the total lands exactly on `sessions` and the loop ends
        // there.
        n = std::min(n, plan.sessions - total);
        launches.push_back(n);
        total += n;
    }
    return launches;
}

/// A progress bar on stderr, redrawn at most ten times a second, once the run has taken a
/// second; nothing when stderr is not a terminal.
class Progress {
  public:
    explicit Progress(int total) : total_(total), start_(Clock::now()) {}
    void Update(int done) {
        // Keeps carriage returns and bars out of a log file when stderr is redirected.
        if (!isatty(STDERR_FILENO)) {
            return;
        }
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) ||
            now - last_ < std::chrono::milliseconds(100)) {
            return;
        }
        last_ = now;
        const int width = 40;
        // Integer division rounds down: 25 of 100 sessions fills 10 of the 40 cells, and the bar
        // is full only when the last row is in.
        const int filled = total_ > 0 ? width * done / total_ : width;
        std::fprintf(stderr, "\r[%s%s] %d/%d sessions", std::string(filled, '#').c_str(),
                     std::string(width - filled, '.').c_str(), done, total_);
        drawn_ = true;
    }
    // Ends the bar's line, but only if one was drawn. When PlayAll throws, unwinding runs this
    // before RunSimulate prints the error, so the message starts on a fresh line.
    ~Progress() {
        if (drawn_) {
            std::fprintf(stderr, "\n");
        }
    }

  private:
    using Clock = std::chrono::steady_clock;
    int total_;
    Clock::time_point start_;
    Clock::time_point last_{};
    bool drawn_ = false;
};

/// Plays every (variant, player) unit on `jobs` worker processes; each worker plays the units
/// whose index modulo `jobs` is its own and sends its rows back as JSON lines. The rows do not
/// depend on `jobs`: each unit's numbers come from the seed, the variant and the player.
std::vector<SessionResult> PlayAll(const Plan& plan, int jobs) {
    const std::vector<int> launches = LaunchesPerPlayer(plan);
    struct Unit {
        int variant;
        std::uint64_t player;
        int launches;
    };
    std::vector<Unit> units;
    for (int v = 0; v < static_cast<int>(plan.variants.size()); ++v) {
        for (std::size_t p = 0; p < launches.size(); ++p) {
            // Shards divide players, not single launches, and the same players are held for every
            // variant, which keeps the comparison between variants paired within a shard.
            if (plan.shard.Holds(p)) {
                units.push_back({v, p, launches[p]});
            }
        }
    }
    int total = 0;
    for (const Unit& u : units) {
        total += u.launches;
    }
    // No more workers than units, but at least one: a shard that holds no players still starts a
    // single worker, which finds nothing to play and exits with 0.
    jobs = std::max(1, std::min<int>(jobs, static_cast<int>(units.size())));
    struct Worker {
        pid_t pid;
        FILE* from;
    };
    std::vector<Worker> workers;
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (pipe(fds) != 0) {
            throw std::runtime_error("cannot make a pipe to a worker");
        }
        // Empties the stdio buffers first, since a forked child inherits unwritten text and could
        // print it a second time.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            throw std::runtime_error("cannot start a worker process");
        }
        if (pid == 0) {
            close(fds[0]);
            SetUpWorkerProcess();
            FILE* to = fdopen(fds[1], "w");
            int code = 0;
            try {
                // With 7 units and 3 jobs, worker 1 plays units 1 and 4. Units are visited in a
                // fixed order without any exchange between workers.
                for (std::size_t u = static_cast<std::size_t>(w); u < units.size();
                     u += static_cast<std::size_t>(jobs)) {
                    for (const SessionResult& r :
                         PlayPlayer(plan, units[u].variant, units[u].player, units[u].launches)) {
                        std::fprintf(to, "%s\n", ToJson(r).dump().c_str());
                    }
                    // Flushed after each unit so that the parent's progress bar advances while the
                    // worker is still busy.
                    std::fflush(to);
                }
            } catch (const std::exception& e) {
                std::fprintf(stderr, "webgrab simulate: a launch failed: %s\n", e.what());
                code = 1;
            }
            std::fclose(to);
            // The child must end here instead of returning into the parent's loop, where it would
            // fork workers of its own. _Exit also skips the exit handlers and static destructors
            // copied from the parent.
            std::_Exit(code);
        }
        // The parent must drop its copy of the write end, or reading would never reach end of
        // file. Doing so before the next fork also keeps later workers from inheriting it and
        // holding this pipe open.
        close(fds[1]);
        workers.push_back({pid, fdopen(fds[0], "r")});
    }
    std::vector<SessionResult> rows;
    Progress progress(total);
    bool failed = false;
    // Read the workers in turn, a line at a time, so that none blocks on a full pipe.
    std::vector<bool> open(workers.size(), true);
    std::size_t stillOpen = workers.size();
    std::vector<std::string> partial(workers.size());
    while (stillOpen > 0) {
        // Rebuilt on each round because select overwrites the set with the descriptors that are
        // ready.
        fd_set set;
        FD_ZERO(&set);
        int top = -1;
        for (std::size_t i = 0; i < workers.size(); ++i) {
            if (open[i]) {
                FD_SET(fileno(workers[i].from), &set);
                top = std::max(top, fileno(workers[i].from));
            }
        }
        if (select(top + 1, &set, nullptr, nullptr, nullptr) < 0) {
            continue;
        }
        for (std::size_t i = 0; i < workers.size(); ++i) {
            if (!open[i] || !FD_ISSET(fileno(workers[i].from), &set)) {
                continue;
            }
            char buffer[65536];
            // Reads the descriptor directly and not through the FILE, whose buffer could hold
            // lines that select knows nothing about.
            const ssize_t got = read(fileno(workers[i].from), buffer, sizeof buffer);
            if (got <= 0) {
                // End of file only says that the worker sends no more; whether it succeeded is
                // judged by its exit status below.
                open[i] = false;
                --stillOpen;
                continue;
            }
            // A read can end in the middle of a row, so the remainder waits here for the next one.
            // A newline is a sure end of row because dump() escapes newlines inside strings.
            partial[i].append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end = partial[i].find('\n'); end != std::string::npos;
                 end = partial[i].find('\n')) {
                // Rows of different workers mix in order of arrival. Each row carries its variant,
                // player and session, so its position in the list means nothing.
                rows.push_back(ReadSessionResult(json::parse(partial[i].substr(0, end))));
                partial[i].erase(0, end + 1);
            }
            progress.Update(static_cast<int>(rows.size()));
        }
    }
    // All workers are waited for before any failure is reported, so none is left as a zombie.
    // Being killed by a signal counts as failure just like a non-zero exit code.
    for (Worker& w : workers) {
        std::fclose(w.from);
        int status = 0;
        waitpid(w.pid, &status, 0);
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    if (failed) {
        throw std::runtime_error("a worker process failed (see the lines above)");
    }
    return rows;
}

/// The players' event files joined, in the order of variants and players, into `dir`, or
/// into dir/variant-K (K from 1, in the order of --variant) for each of several variants.
void ExportEvents(const Plan& plan, const fs::path& dir) {
    // Worked out again from the plan instead of being passed from PlayAll; the same plan gives the
    // same players.
    const std::size_t players = LaunchesPerPlayer(plan).size();
    const std::size_t variants = plan.variants.size();
    for (std::size_t v = 0; v < variants; ++v) {
        std::vector<fs::path> files;
        for (std::uint64_t p = 0; p < players; ++p) {
            files.push_back(PlayerEventsFile(plan.eventsWork, static_cast<int>(v), p));
        }
        const fs::path out = variants == 1 ? dir : dir / ("variant-" + std::to_string(v + 1));
        const std::int64_t events = WriteEventExport(files, out);
        std::printf("exported %lld events of %s to %s\n", static_cast<long long>(events),
                    plan.variants[v].name.c_str(), out.string().c_str());
    }
}

}  // namespace

// Options, variants, devices, model and table are checked before the work folder is made, so a
// usage error leaves nothing on disk.
int RunSimulate(int argc, const char* const* argv, const char* argv0) {
    CLI::App cli("webgrab simulate: what-if runs of many simulated players per variant",
                 "webgrab simulate");
    int sessions = 100;
    std::vector<std::string> variantFiles;
    std::string devices = "flagship";
    std::uint64_t seed = 1;
    // hardware_concurrency may return 0 when the count is unknown, so one job is the least.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string player = "physics";
    std::string tableFile;
    bool calibrate = false;
    std::string modelFile;
    SummaryFiles outputs;
    ShardOptions shardOptions;
    std::string eventsDir;
    cli.add_option("--sessions", sessions, "launches of the game per variant")
        ->check(CLI::Range(1, 10'000'000));
    cli.add_option("--variant", variantFiles,
                   "a remote-configuration document, or {\"name\", \"remoteConfig\", "
                   "\"mediationSettings\"}; repeatable (default: the shipped default variant)");
    cli.add_option("--devices", devices, "PROFILE[@COUNTRY][:WEIGHT],... (default: flagship)");
    cli.add_option("--seed", seed, "the seed of the players and their games");
    cli.add_option("--jobs", jobs, "worker processes (default: all cores)")
        ->check(CLI::Range(1, 1024));
    cli.add_option("--player", player,
                   "how levels are played: physics (the bot on the physics) or fast (each "
                   "level's play seconds and grabs drawn from the level table)")
        ->check(CLI::IsMember({"physics", "fast"}));
    cli.add_option("--level-table", tableFile,
                   "the fast player's level table (default: the shipped one)");
    cli.add_flag("--calibrate", calibrate,
                 "measure the level table with the physics bot (--sessions launches of " +
                     std::to_string(kCalibrationLevels) + " levels) instead of a what-if run");
    cli.add_option("--model", modelFile, "the player model (default: the shipped one)");
    cli.add_option("--csv", outputs.csv, "write the table as CSV here");
    cli.add_option("--json", outputs.json, "write the table as JSON here");
    cli.add_option("--chart", outputs.chart, "write an SVG chart comparing the variants here");
    cli.add_option("--export-events", eventsDir,
                   "write every session's analytics events to DIR/events.jsonl and "
                   "DIR/events.sqlite (DIR/variant-K/ for each of several variants)");
    AddShardOptions(cli, shardOptions);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as a ParseError too; its exit gives 0 there, while real mistakes
        // become the usage exit code.
        return cli.exit(e) == 0 ? 0 : kUsageExitCode;
    }
    std::string error;
    const std::optional<ShardSlice> slice = CheckShardOptions(cli, shardOptions, error);
    if (!slice) {
        std::fprintf(stderr, "webgrab simulate: %s\n", error.c_str());
        return kUsageExitCode;
    }
    if (calibrate && !shardOptions.shard.empty()) {
        std::fprintf(stderr,
                     "webgrab simulate: --calibrate measures the table in one run: it "
                     "takes no --shard\n");
        return kUsageExitCode;
    }
    // Merging plays nothing, so it returns before assets, variants or the model are looked for.
    if (!shardOptions.merge.empty()) {
        return RunMerge(shardOptions.merge, outputs);
    }
    Plan plan;
    plan.sessions = sessions;
    plan.seed = seed;
    plan.player = player;
    plan.shard = *slice;
    Options none;
    plan.assets = FindAssetsDir(none, argv0, error);
    if (plan.assets.empty()) {
        std::fprintf(stderr, "webgrab simulate: %s\n", error.c_str());
        return kUsageExitCode;
    }
    const fs::path shipped = FindShippedSandboxDir();
    if (variantFiles.empty()) {
        variantFiles.push_back((shipped / SandboxFiles::kRemoteFolder / "default.json").string());
    }
    for (const std::string& file : variantFiles) {
        std::optional<Variant> v = ReadVariant(file, error);
        if (!v) {
            std::fprintf(stderr, "webgrab simulate: %s\n", error.c_str());
            return kUsageExitCode;
        }
        plan.variants.push_back(std::move(*v));
    }
    std::optional<std::vector<DeviceShare>> mix = ReadDeviceMix(devices, error);
    if (!mix) {
        std::fprintf(stderr, "webgrab simulate: %s\n", error.c_str());
        return kUsageExitCode;
    }
    plan.devices = std::move(*mix);
    const fs::path modelPath =
        modelFile.empty() ? shipped / PlayerModel::kShippedFileName : fs::path(modelFile);
    std::optional<PlayerModel> model = PlayerModel::Load(modelPath, error);
    if (!model) {
        std::fprintf(stderr, "webgrab simulate: %s\n", error.c_str());
        return kUsageExitCode;
    }
    plan.model = *model;
    // Declared at function level because plan.play keeps a pointer to it, which has to stay valid
    // until PlayAll returns.
    LevelTable table;
    // Calibration takes precedence over --player: the table pointer stays null, so levels are
    // played by the physics bot, and the loaded model is replaced by the calibration one.
    if (calibrate) {
        plan.model = CalibrationModel();
        plan.play.recordLevels = true;
    } else if (player == "fast") {
        const fs::path tablePath =
            tableFile.empty() ? shipped / LevelTable::kShippedFileName : fs::path(tableFile);
        std::optional<LevelTable> loaded = LevelTable::Load(tablePath, error);
        if (!loaded) {
            std::fprintf(stderr, "webgrab simulate: %s\n", error.c_str());
            return kUsageExitCode;
        }
        table = std::move(*loaded);
        plan.play.table = &table;
        // Uses the table written back out, not the file's text, so formatting differences in the
        // file do not change the run's identity.
        plan.levelTable = json::parse(table.Write());
    }
    std::string pattern = WorkFolderPattern();
    // mkdtemp replaces the placeholder characters in `pattern` itself, which is why it gets
    // writable data and the result is read from the same string.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "webgrab simulate: cannot make a work folder %s\n", pattern.c_str());
        return 1;
    }
    plan.work = pattern;
    if (!eventsDir.empty()) {
        // The folder is made before the run, so that a path that cannot hold it fails at once.
        std::error_code made;
        fs::create_directories(eventsDir, made);
        if (made) {
            std::fprintf(stderr, "webgrab simulate: cannot make the folder %s: %s\n",
                         eventsDir.c_str(), made.message().c_str());
            fs::remove_all(plan.work, made);
            return 1;
        }
        plan.eventsWork = plan.work / "events";
        fs::create_directories(plan.eventsWork);
    }
    // Switched off before the fork, so the workers inherit the setting.
    engine::Log::SetConsoleEnabled(false);
    const auto start = std::chrono::steady_clock::now();
    std::vector<SessionResult> rows;
    try {
        rows = PlayAll(plan, jobs);
        if (!eventsDir.empty()) {
            ExportEvents(plan, eventsDir);
        }
    } catch (const std::exception& e) {
        std::error_code ec;
        fs::remove_all(plan.work, ec);
        std::fprintf(stderr, "webgrab simulate: %s\n", e.what());
        return 1;
    }
    std::error_code ec;
    // The error_code form does not throw: a folder that cannot be removed does not turn a finished
    // run into a failed one.
    fs::remove_all(plan.work, ec);
    if (calibrate) {
        // Calibration ends here, so --out names the level table and not a shard file. Without it,
        // the shipped file's name is passed on without the shipped folder.
        return WriteCalibration(
            TableFromRows(std::move(rows), seed),
            shardOptions.out.empty() ? LevelTable::kShippedFileName : shardOptions.out);
    }
    // --out without --shard saves the whole run and still goes on to the summary. With --shard the
    // function returns after writing, as the rows cover only part of the players.
    if (!shardOptions.out.empty()) {
        std::ofstream out(shardOptions.out, std::ios::binary | std::ios::trunc);
        out << ShardText({plan.shard, RunIdentity(plan), rows});
        if (!out) {
            std::fprintf(stderr, "webgrab simulate: cannot write %s\n", shardOptions.out.c_str());
            return 1;
        }
        if (!shardOptions.shard.empty()) {
            // The division is exact because every variant plays the same players with the same
            // launch counts: 120 rows over 2 variants are 60 sessions each.
            std::printf("shard %s: %zu of the %d sessions per variant, written to %s\n",
                        plan.shard.ToString().c_str(), rows.size() / plan.variants.size(), sessions,
                        shardOptions.out.c_str());
            return 0;
        }
    }
    std::vector<std::string> names;
    for (const Variant& v : plan.variants) {
        names.push_back(v.name);
    }
    const std::vector<VariantSummary> summaries = SummariseVariants(names, rows);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s", SummaryTable(summaries).c_str());
    std::printf(
        "simulated %d sessions per variant, %zu variants, seed %llu, %d jobs, wall time "
        "%.1f s\n",
        sessions, plan.variants.size(), static_cast<unsigned long long>(seed), jobs, wall);
    // The table is already printed by now, so a file that cannot be written changes only the exit
    // code.
    return WriteSummaryFiles(summaries, outputs) ? 0 : 1;
}

}  // namespace app::simulate
