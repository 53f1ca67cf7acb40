#include <gtest/gtest.h>

#include <string>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

// The headless program starts without the window's libraries: the dynamic loader names every
// library it initialises, and none of them is SDL, GL, EGL, X11 or a sound library.
TEST(HeadlessLibrariesTest, HeadlessRunLoadsNoWindowGlOrSoundLibrary) {
    test::TempFolder data;
    const test::SplitRun run = test::RunSplit(
        "LD_DEBUG=libs " + test::GameProgram() + " --headless --frames 2 --data-dir \"" +
            data.Path().string() + "\"" + test::SourceAssets(),
        data.Path());
    ASSERT_EQ(run.exitCode, 0);
    std::string loaded;
    for (const std::string& line : run.err) {
        if (line.find("calling init:") != std::string::npos) {
            loaded += line + "\n";
        }
    }
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << "no library list from the loader";
    for (const char* name : {"libSDL2", "libGL", "libEGL", "libepoxy", "libX11", "libwayland",
                             "libpulse", "libasound"}) {
        EXPECT_EQ(loaded.find(name), std::string::npos) << name << " is loaded:\n" << loaded;
    }
}

}  // namespace
