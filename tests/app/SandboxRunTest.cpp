/*
 * Starts the built game as a separate process with sandbox options and judges it from outside, by
 * its exit code, its printed lines and the record file in its data folder. RunGame builds the
 * command and hands back the combined output, and RecordAfterRunLine reads the record without its
 * first line, so that two runs can be compared. Tests that need a settings or profile file write
 * it into the temporary data folder before the run starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

/// Runs the built game headless on `dataDir` with `arguments`; returns its exit code, with its
/// output (stdout and stderr) in `log`.
int RunGame(const fs::path& dataDir, const std::string& arguments, std::string& log) {
    // The arguments are pasted into the command as they are, so a caller must quote its own paths,
    // as the phone.json run below does.
    const test::CombinedRun run =
        test::RunCombined(test::GameProgram() + " --headless --data-dir \"" + dataDir.string() +
                          "\"" + test::SourceAssets() + " " + arguments);
    log = run.output;
    return run.exitCode;
}

TEST(SandboxRunTest, AnEmulatedPhoneAndARemoteVariantAreNamedAtStart) {
    test::TempFolder data;
    std::string log;
    // The option 1:0.5 means offline from 1 s for 0.5 s, so the network returns at 1.5 s. The run
    // must last longer than that, or the last network line is not printed.
    ASSERT_EQ(RunGame(data.Path(),
                      "--frames 180 --device android8-2gb --remote gap2 --offline-at 1:0.5", log),
              0)
        << log;
    const std::string shipped = std::string(WEBGRAB_SOURCE_DIR) + "/sandbox/";
    // These lines repeat values from the shipped files, so an edit to android8-2gb.json or a fifth
    // value in gap2.json breaks them. The bare literals are wrapped in std::string because all
    // elements of the braced list must have one type.
    for (const std::string& line :
         {"Device: profile " + shipped +
              "devices/android8-2gb.json: Android OS 8.0.0 / API-26 (OPR6.170623.013/"
              "G570FXXU1BRE5), model samsung SM-G570F, 2048 MB, graphics 512 MB, battery 0.60, "
              "screen 720x1280 Portrait, ReachableViaCarrierDataNetwork",
          "Remote configuration: variant gap2 (" + shipped +
              "remote-config/gap2.json): fetches succeed after 0.50 s with 4 values",
          std::string("The device loses its network at 1.00 s until 1.50 s"),
          std::string("The device has its network back at 1.50 s"), std::string("summary: ")}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
}

TEST(SandboxRunTest, AnUnknownProfileOrVariantEndsTheRunWithCodeTwo) {
    test::TempFolder data;
    std::string log;
    // Code 2 stands for an option that names nothing usable. Each run replaces the text in log, so
    // its message is checked before the next run.
    EXPECT_EQ(RunGame(data.Path(), "--device pixel9", log), 2);
    EXPECT_NE(
        log.find("webgrab: --device \"pixel9\": no such device profile; the shipped "
                 "profiles are android8-2gb, battery15, flagship, iphone, lowend-model, offline"),
        std::string::npos)
        << log;
    EXPECT_EQ(RunGame(data.Path(), "--remote missing", log), 2);
    EXPECT_NE(log.find("webgrab: --remote \"missing\": no variant missing.json in"),
              std::string::npos)
        << log;
    EXPECT_EQ(RunGame(data.Path(), "--remote ../sandbox/remote-config/gap2", log), 2);
    EXPECT_NE(log.find("is not a variant name"), std::string::npos) << log;
    // Nothing ran: no record was started.
    EXPECT_FALSE(fs::exists(data / "sim-record.jsonl"));

    // A profile file that is not JSON stops the run with an error that names it.
    std::ofstream(data / "phone.json") << "{\"systemMemoryMb\": ";
    // The JSON above stops after the colon. The file is found but cannot be parsed, which ends
    // with code 1 instead of 2.
    EXPECT_EQ(RunGame(data.Path(), "--device \"" + (data / "phone.json").string() + "\"", log), 1);
    EXPECT_NE(log.find((data / "phone.json").string()), std::string::npos) << log;
}

/// The record file's lines after its run line (the one that names the run by its start time).
std::string RecordAfterRunLine(const fs::path& dataDir) {
    // The first getline drops the run line and the rest is copied unchanged. A missing file or one
    // with a single line gives an empty string.
    std::ifstream in(dataDir / "sim-record.jsonl");
    std::string line;
    std::getline(in, line);
    std::stringstream rest;
    rest << in.rdbuf();
    return rest.str();
}

TEST(SandboxRunTest, ARemoteOverrideIsNamedAtStartAndDecidesTheNextAdBreak) {
    test::TempFolder data;
    std::string log;
    // Four levels are enough to tell the gaps apart: a gap of 2 asks at levels 2 and 4, while the
    // default of 5 would not ask at all.
    ASSERT_EQ(RunGame(data.Path(), "--levels 4 --remote-set interstitialLevelGap=2", log), 0)
        << log;
    // The shipped default asks after every five levels; the override after every two.
    EXPECT_NE(log.find("overridden by --remote-set: interstitialLevelGap=2"), std::string::npos)
        << log;
    EXPECT_NE(log.find("ad break: level 2 asks for an interstitial"), std::string::npos) << log;
    EXPECT_NE(log.find("ad break: level 4 asks for an interstitial"), std::string::npos) << log;
    EXPECT_NE(RecordAfterRunLine(data.Path()).find(R"("overridden":["interstitialLevelGap"])"),
              std::string::npos);
}

TEST(SandboxRunTest, FaultsOfTheCommandLineAndTheSettingsFileReachTheSimulatorsAndRepeat) {
    test::TempFolder data;
    // One fault comes from this file and two from the command line. The "Faults:" line expected
    // below names the file's fault first.
    std::ofstream(data / "mediation-settings.json")
        << R"({"interstitial": {"faults": [{"kind": "no-fill"}]}})";
    std::string log;
    ASSERT_EQ(RunGame(data.Path(),
                      // -v: the simulators' records, where the faults show, are debug lines.
                      "-v --levels 10 --fault remote:failure=invalid --fault "
                      "analytics:dependency-fails=missing",
                      log),
              0)
        << log;
    // Each line is searched for on its own, so their order in the output is not checked.
    for (const char* line :
         {"Faults: interstitial:no-fill, remote:failure=invalid, "
          "analytics:dependency-fails=missing",
          R"("service":"AnalyticsService","fault":"analytics:dependency-fails=missing")",
          R"("service":"RemoteConfigService","fault":"remote:failure=invalid")",
          R"("lastFetchFailureReason":"Invalid")",
          R"("service":"MediationSdk","fault":"interstitial:no-fill")",
          "ad break: level 10 asks for an interstitial: refused (none loaded yet)"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }

    // Faults drawn by chance, on a worker thread among them, give the same run each time.
    const std::string chances =
        "--levels 5 --seed 4 --fault interstitial:late=3@50% --fault banner:worker-thread@50% "
        "--fault rewarded:no-fill@50%";
    std::string records[2];
    for (std::string& record : records) {
        // A fresh folder for each run, so the second does not go on from the progress or the
        // record of the first.
        test::TempFolder run;
        ASSERT_EQ(RunGame(run.Path(), chances, log), 0) << log;
        record = RecordAfterRunLine(run.Path());
    }
    // Shows that the 50% worker-thread fault really struck with this seed, and that the record is
    // not empty. Without it the comparison below could pass on two empty strings. A change of seed
    // or level count may need another choice here.
    EXPECT_NE(records[0].find(R"("raisedOnWorker":true)"), std::string::npos);
    // Compared without the run line, which holds the start time and so differs between runs.
    EXPECT_EQ(records[0], records[1]);
}

}  // namespace
