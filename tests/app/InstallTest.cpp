#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Version.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

/// Runs `command` through the shell; returns its exit code, with its output (stdout and
/// stderr) in `output`.
int RunShell(const std::string& command, std::string& output) {
    const test::CombinedRun run = test::RunCombined(command);
    output = run.output;
    return run.exitCode;
}

/// The build installed into a fresh prefix, as `cmake --install` lays it out.
class InstallTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string output;
        ASSERT_EQ(RunShell("\"" WEBGRAB_CMAKE_COMMAND "\" --install \"" WEBGRAB_BINARY_DIR
                           "\" --prefix \"" +
                               prefix_.string() + "\"",
                           output),
                  0)
            << output;
    }

    test::TempFolder root_;
    const fs::path prefix_ = root_ / "prefix";
    const fs::path share_ = prefix_ / "share" / "webgrab";
};

TEST_F(InstallTest, TheProgramsAndTheirFilesGoToBinAndShare) {
    for (const fs::path& file : {prefix_ / "bin" / "webgrab", prefix_ / "bin" / "webgrab-window",
                                 prefix_ / "lib" / "webgrab" / "webgrab-physics.so",
                                 share_ / "assets" / "Scenes" / "Gameplay.json",
                                 share_ / "assets" / "LevelPrefabs" / "Level0.json",
                                 share_ / "sandbox" / "devices" / "flagship.json",
                                 share_ / "sandbox" / "remote-config" / "default.json"}) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
}

TEST_F(InstallTest, TheInstalledProgramPlaysFromItsOwnFilesAnywhere) {
    // A working folder outside the trees, a relative data folder in it, and no variable that
    // points at the assets: what the program finds it finds from where it is installed.
    const fs::path work = root_ / "elsewhere";
    fs::create_directories(work);
    std::string log;
    ASSERT_EQ(RunShell("cd \"" + work.string() + "\" && env -u WEBGRAB_ASSETS \"" +
                           (prefix_ / "bin" / "webgrab").string() +
                           "\" --headless --levels 1 --device flagship --data-dir data",
                       log),
              0)
        << log;
    for (const std::string& line :
         {"Assets: " + (share_ / "assets").string(),
          "Device: profile " + (share_ / "sandbox" / "devices" / "flagship.json").string(),
          "Remote configuration: the shipped default variant (no remote-config.json in the data "
          "folder) (" +
              (share_ / "sandbox" / "remote-config" / "default.json").string() + ")",
          "data folder " + (work / "data").string(), std::string("summary: ")}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    // Nothing of the source tree, the build tree inside it included.
    EXPECT_EQ(log.find(WEBGRAB_SOURCE_DIR), std::string::npos) << log;
    EXPECT_TRUE(fs::is_regular_file(work / "data" / "sim-record.jsonl"));
}

TEST_F(InstallTest, TheInstalledProgramNamesItsVersionAndCommit) {
    std::string output;
    EXPECT_EQ(RunShell("\"" + (prefix_ / "bin" / "webgrab").string() + "\" --version", output), 0);
    EXPECT_EQ(output, app::VersionText() + "\n");
}

}  // namespace
