/*
 * Checks that a simulation played in shards and merged gives the same outputs as one whole run,
 * and that shard files which do not belong together are refused. The suite plays the whole run and
 * its four shards once, before the first test, into one temp folder that the tests share. The
 * tests then call the command in-process through Run and compare file texts, or give Merge a
 * spoiled set and look for the reason on stderr. Because the shard files are shared, a test that
 * needs a changed one writes a copy under another name.
 */
#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/ExitCodes.h"
#include "app/simulate/SimulateCommand.h"
#include "support/TempFolder.h"

namespace app::simulate {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Binary mode keeps the bytes as written, so comparing two results compares the files exactly. A
// file that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next step reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

/// The table without its last line, which says how the figures were made (played or merged).
std::string TableOf(const std::string& out) {
    // The search starts just before the final newline, so it finds the one that ends the line
    // before the last. For "a\nb\n" (4 characters) it starts at 2, finds 1 and keeps "a\n". A
    // single line has no such newline and is returned whole.
    const std::size_t last = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
    return last == std::string::npos ? out : out.substr(0, last + 1);
}

/// One small run played whole and as four shards. Every player makes two launches and the run
/// has five per variant, so players 0, 1 and 2 (the last cut to one launch) are shards 1/4 to
/// 3/4 and shard 4/4 holds nobody: a shard of another run's slice 4/4 costs no play.
class ShardMergeTest : public ::testing::Test {
  protected:
    // The input files come first, because the whole run and the shards all name them in their
    // options.
    static void SetUpTestSuite() {
        folder = std::make_unique<test::TempFolder>();
        WriteText(At("model.json"), R"({"sessionsPerPlayer": {"shape": "fixed", "value": 2},
                   "levelsPerSession": {"shape": "uniform", "min": 1, "max": 3},
                   "backgroundChancePerLevel": 0.3, "quitAfterAd": {"base": 0.2}})");
        // Gives as many launches per player as model.json but other levels, so it serves as the
        // differing model of a refused shard.
        WriteText(At("short.json"), R"({"sessionsPerPlayer": {"shape": "fixed", "value": 2},
                   "levelsPerSession": {"shape": "fixed", "value": 1}})");
        WriteText(At("lowfill.json"),
                  R"({"name": "gap 2, low fill", "remoteConfig": {"interstitialLevelGap": 2},
                   "mediationSettings": {"interstitial": {"fillRate": 0.2}}})");
        std::vector<std::string> whole = RunOptions();
        // Three workers play the whole run while one plays each shard below, so equal outputs also
        // show that the worker count leaves no trace. With --out the whole run leaves a shard
        // result too, which a later test merges alone.
        whole.insert(whole.end(), {"--jobs", "3", "--json", At("single.json").string(), "--csv",
                                   At("single.csv").string(), "--chart", At("single.svg").string(),
                                   "--out", At("whole-shard.json").string()});
        testing::internal::CaptureStdout();
        ASSERT_EQ(Run(whole), 0);
        singleTable = TableOf(testing::internal::GetCapturedStdout());
        for (int i = 1; i <= 4; ++i) {
            ASSERT_EQ(PlayShard(RunOptions(), std::to_string(i) + "/4", Shard(i)), 0);
        }
    }
    static void TearDownTestSuite() { folder.reset(); }

    static fs::path At(const std::string& name) { return folder->Path() / name; }
    static std::string Shard(int i) { return At("s" + std::to_string(i) + ".json").string(); }

    static fs::path ShippedVariant() {
        return fs::path(WEBGRAB_SOURCE_DIR) / "sandbox" / "remote-config" / "default.json";
    }

    // The one description of the run that the whole play and its shards share. Tests rely on its
    // layout: the variant paths sit at positions 7 and 9, and each option is directly followed by
    // its value.
    static std::vector<std::string> RunOptions() {
        return {"--sessions", "5",
                "--seed",     "11",
                "--model",    At("model.json").string(),
                "--variant",  ShippedVariant().string(),
                "--variant",  At("lowfill.json").string(),
                "--devices",  "flagship:2,android8-2gb@IN"};
    }

    // `words` is a copy that owns the strings argv points into. The subcommand goes in before the
    // pointers are taken, since a later insert could move the strings and leave the pointers
    // dangling. No null ends argv; its length travels only in the count.
    static int Run(std::vector<std::string> words) {
        words.insert(words.begin(), "simulate");
        std::vector<const char*> argv;
        for (const std::string& w : words) {
            argv.push_back(w.c_str());
        }
        return RunSimulate(static_cast<int>(argv.size()), argv.data(), "webgrab");
    }

    // Adds to a copy of the run's own options, so a shard differs from the whole run only in its
    // slice, output file and worker count.
    static int PlayShard(std::vector<std::string> options, const std::string& slice,
                         const std::string& out, const std::string& jobs = "1") {
        for (const std::string& w : {std::string("--jobs"), jobs, std::string("--shard"), slice,
                                     std::string("--out"), out}) {
            options.push_back(w);
        }
        return Run(options);
    }

    /// `options` with the value after `name` replaced by `value`.
    static std::vector<std::string> With(std::vector<std::string> options, const std::string& name,
                                         const std::string& value) {
        // EXPECT_NE does not stop the function, and ASSERT cannot be used in one that returns a
        // value, so the end iterator is tested again before anything is written through it. Only
        // the first match is replaced.
        const auto at = std::find(options.begin(), options.end(), name);
        EXPECT_NE(at, options.end()) << name;
        if (at != options.end()) {
            *(at + 1) = value;
        }
        return options;
    }

    /// Runs `--merge files... extra...`; the exit code, with what it wrote on stderr in `err`.
    static int Merge(const std::vector<std::string>& files, std::string& err,
                     const std::vector<std::string>& extra = {}) {
        std::vector<std::string> words = {"--merge"};
        words.insert(words.end(), files.begin(), files.end());
        words.insert(words.end(), extra.begin(), extra.end());
        // GoogleTest allows one capture of a stream at a time, so this one is ended before the
        // function returns.
        testing::internal::CaptureStderr();
        const int code = Run(words);
        err = testing::internal::GetCapturedStderr();
        return code;
    }

    /// A copy of shard `i` with `edit` applied to its document.
    static std::string EditedShard(int i, const std::string& name,
                                   const std::function<void(json&)>& edit) {
        // The edit works on a parsed copy saved under a new name, which leaves the shard itself
        // intact for the other tests.
        json doc = json::parse(ReadText(Shard(i)));
        edit(doc);
        WriteText(At(name), doc.dump());
        return At(name).string();
    }

    // Lives from SetUpTestSuite to TearDownTestSuite. At and Shard dereference it, so they can be
    // called only between the two.
    inline static std::unique_ptr<test::TempFolder> folder;
    /// What the whole run printed, without its last line.
    inline static std::string singleTable;
};

TEST_F(ShardMergeTest, MergedShardsGiveExactlyTheOutputsOfOneRun) {
    const std::vector<std::string> outputs = {"--json",  At("merged.json").string(),
                                              "--csv",   At("merged.csv").string(),
                                              "--chart", At("merged.svg").string()};
    // In any order, and with the shard that holds nobody.
    std::vector<std::string> merge = {"--merge", Shard(3), Shard(1), Shard(4), Shard(2)};
    merge.insert(merge.end(), outputs.begin(), outputs.end());
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run(merge), 0);
    EXPECT_EQ(TableOf(testing::internal::GetCapturedStdout()), singleTable);
    for (const char* kind : {"json", "csv", "svg"}) {
        EXPECT_EQ(ReadText(At(std::string("merged.") + kind)),
                  ReadText(At(std::string("single.") + kind)))
            << kind;
    }
    // Two equal files could both be hollow, so the figures are read as well: two variants, the
    // second with its five sessions and some levels played.
    const json figures = json::parse(ReadText(At("merged.json")));
    ASSERT_EQ(figures["variants"].size(), 2u);
    EXPECT_EQ(figures["variants"][1]["sessions"], 5.0);
    EXPECT_GT(figures["variants"][1]["levelsPerSession"].get<double>(), 0.0);

    // The whole run's own result file is a run of one shard.
    std::vector<std::string> one = {"--merge", At("whole-shard.json").string()};
    // The output paths are the same as before, so this merge overwrites merged.json.
    one.insert(one.end(), outputs.begin(), outputs.end());
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run(one), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadText(At("merged.json")), ReadText(At("single.json")));
}

TEST_F(ShardMergeTest, AShardResultDoesNotDependOnTheWorkers) {
    const std::string twoWorkers = At("s1-two-workers.json").string();
    // The suite played this shard with one worker. The texts are compared, so the order of the
    // rows must agree too.
    ASSERT_EQ(PlayShard(RunOptions(), "1/4", twoWorkers, "2"), 0);
    EXPECT_EQ(ReadText(twoWorkers), ReadText(Shard(1)));
}

TEST_F(ShardMergeTest, AShardOfAnotherRunIsRefusedNamingWhatDiffers) {
    struct Case {
        std::vector<std::string> options;
        std::string differs;
    };
    std::vector<std::string> swapped = RunOptions();
    // Keeps the same two variants but in the other order, which matters because a row names its
    // variant by index. The next line stops the test if the positions in RunOptions have moved.
    std::swap(swapped[7], swapped[9]);
    ASSERT_EQ(swapped[7], At("lowfill.json").string());
    // Each case changes one thing about the run, so the refusal has one difference to name.
    const std::vector<Case> cases = {
        {With(RunOptions(), "--seed", "12"), "seed"},
        {With(RunOptions(), "--sessions", "6"), "sessions"},
        {With(RunOptions(), "--devices", "flagship"), "devices"},
        {With(RunOptions(), "--model", At("short.json").string()), "model"},
        {swapped, "variants"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string other = At("other" + std::to_string(n++) + ".json").string();
        ASSERT_EQ(PlayShard(c.options, "4/4", other), 0) << c.differs;
        std::string err;
        // Slice 4/4 completes the set of 1/4 to 3/4, so no shard is missing or doubled and the
        // foreign run is the only reason left to refuse.
        EXPECT_EQ(Merge({Shard(1), Shard(2), Shard(3), other}, err), kUsageExitCode) << c.differs;
        EXPECT_NE(err.find("is a shard of another run than"), std::string::npos) << err;
        // The bracket right after the name pins the message to this one difference; a longer list
        // would not match.
        EXPECT_NE(err.find("differ in " + c.differs + " ("), std::string::npos) << err;
    }
}

TEST_F(ShardMergeTest, ShardsThatAreNotExactlyOneRunsAreRefused) {
    const std::string fifth = At("fifth.json").string();
    // The same run cut five ways: its options match those of the four shards, and only the shard
    // count sets it apart.
    ASSERT_EQ(PlayShard(RunOptions(), "5/5", fifth), 0);
    struct Case {
        std::vector<std::string> files;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{Shard(1), Shard(2), Shard(4)}, "shard 3/4 is missing: a merge takes all 4 shards"},
        {{Shard(3), Shard(1)}, "shards 2/4, 4/4 are missing"},
        {{Shard(1), Shard(2), Shard(3), Shard(4), Shard(2)}, "are both shard 2/4"},
        {{Shard(1), Shard(2), Shard(3), Shard(4), fifth}, "is shard 5/5 and"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(Merge(c.files, err), kUsageExitCode) << c.says;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST_F(ShardMergeTest, AFileThatIsNotAWholeShardResultIsRefused) {
    WriteText(At("hello.txt"), "hello");
    struct Case {
        std::string file;
        std::string says;
    };
    // The edited files are written while this list is built, and each spoils one thing in shard
    // 1/4, whose only player is 0. Player 1 therefore belongs to another shard, and variant 2 is
    // out of range because the run has 0 and 1. Dropping the last row leaves player 0 one launch
    // of the second variant, and with 2 and 1 from players 1 and 2 that makes 4 instead of 5.
    const std::vector<Case> cases = {
        {At("absent.json").string(), "cannot read the shard result"},
        {At("hello.txt").string(), "is not JSON"},
        {At("single.json").string(), "is not a shard result of webgrab simulate"},
        {EditedShard(1, "v2.json", [](json& d) { d["version"] = 2; }),
         "is a shard result of version 2; this webgrab reads version 1"},
        {EditedShard(1, "norows.json", [](json& d) { d.erase("rows"); }),
         "is not a whole shard result"},
        {EditedShard(1, "badrow.json", [](json& d) { d["rows"][0].erase("revenue"); }),
         "is not a whole shard result"},
        {EditedShard(1, "slice.json", [](json& d) { d["shard"]["index"] = 5; }),
         "names shard 5/4, which no run has"},
        {EditedShard(1, "stranger.json", [](json& d) { d["rows"][0]["player"] = 1; }),
         "holds a row of player 1, whom another shard plays"},
        {EditedShard(1, "variant.json", [](json& d) { d["rows"][0]["variant"] = 2; }),
         "holds a row of variant 2, which its run does not have"},
        {EditedShard(1, "cut.json", [](json& d) { d["rows"].erase(d["rows"].size() - 1); }),
         "the shards hold 4 sessions of the variant \"gap 2, low fill\" where the run has 5"},
    };
    for (const Case& c : cases) {
        std::string err;
        // The other three shards are intact and complete the set, so the refusal must come from
        // the first file.
        EXPECT_EQ(Merge({c.file, Shard(2), Shard(3), Shard(4)}, err), kUsageExitCode) << c.says;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
}

TEST_F(ShardMergeTest, ShardOptionsThatDoNotGoTogetherAreUsageErrors) {
    const std::string out = At("never.json").string();
    // A slice is index/count with both numbers present, a count above zero and an index from 1 to
    // the count, so 0/4 and 5/4 fall just outside. The remaining cases break pairings: a shard
    // needs --out and takes no --json, while a merge needs at least one file and takes neither
    // --seed nor --shard.
    const std::vector<std::vector<std::string>> wrong = {
        {"--shard", "0/4", "--out", out},
        {"--shard", "5/4", "--out", out},
        {"--shard", "1/0", "--out", out},
        {"--shard", "-1/4", "--out", out},
        {"--shard", "a/4", "--out", out},
        {"--shard", "1/", "--out", out},
        {"--shard", "/4", "--out", out},
        {"--shard", "1/4/2", "--out", out},
        {"--shard", "2", "--out", out},
        {"--shard", "1/4"},
        {"--shard", "1/4", "--out", out, "--json", At("never-table.json").string()},
        {"--merge", Shard(1), "--seed", "3"},
        {"--merge", Shard(1), "--shard", "1/4"},
        {"--merge"},
    };
    for (const auto& words : wrong) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(words), kUsageExitCode) << words[0] << " " << words[1];
        testing::internal::GetCapturedStderr();
    }
    // The shard cases with --out all name this one path, so its absence shows that they were
    // refused before any result was written.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace app::simulate
