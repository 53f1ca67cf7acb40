#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

/// Runs the built game headless on `dataDir` with `arguments`; returns its exit code, with its
/// output (stdout and stderr) in `log`.
int RunGame(const fs::path& dataDir, const std::string& arguments, std::string& log) {
    const fs::path out = dataDir / "run.log";
    const std::string command = std::string("\"") + WEBGRAB_BINARY_DIR +
                                "/webgrab\" --headless --data-dir \"" + dataDir.string() +
                                "\" --assets \"" + WEBGRAB_SOURCE_DIR + "/assets\" " + arguments +
                                " > \"" + out.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    log = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SandboxRunTest, AnEmulatedPhoneAndARemoteVariantAreNamedAtStart) {
    test::TempFolder data;
    std::string log;
    ASSERT_EQ(RunGame(data.Path(),
                      "--frames 180 --device android8-2gb --remote gap2 --offline-at 1:0.5", log),
              0)
        << log;
    const std::string shipped = std::string(WEBGRAB_SOURCE_DIR) + "/sandbox/";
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
    EXPECT_EQ(RunGame(data.Path(), "--device \"" + (data / "phone.json").string() + "\"", log), 1);
    EXPECT_NE(log.find((data / "phone.json").string()), std::string::npos) << log;
}

}  // namespace
