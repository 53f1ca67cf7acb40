#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

// The libraries the dynamic loader initialises for a headless run with `run` (its length), one a
// line as it names them; none when the run fails.
std::string LoadedLibraries(const std::string& run) {
    test::TempFolder data;
    const test::SplitRun played =
        test::RunSplit("LD_DEBUG=libs " + test::GameProgram() + " --headless " + run +
                           " --data-dir \"" + data.Path().string() + "\"" + test::SourceAssets(),
                       data.Path());
    std::string loaded;
    for (const std::string& line : played.err) {
        if (line.find("calling init:") != std::string::npos) {
            loaded += line + "\n";
        }
    }
    return played.exitCode == 0 ? loaded : std::string();
}

// The headless program starts without the window's libraries: the dynamic loader names every
// library it initialises, and none of them is SDL, GL, EGL, X11 or a sound library.
TEST(HeadlessLibrariesTest, HeadlessRunLoadsNoWindowGlOrSoundLibrary) {
    const std::string loaded = LoadedLibraries("--frames 2");
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << "no library list from the loader";
    for (const char* name : {"libSDL2", "libGL", "libEGL", "libepoxy", "libX11", "libwayland",
                             "libpulse", "libasound"}) {
        EXPECT_EQ(loaded.find(name), std::string::npos) << name << " is loaded:\n" << loaded;
    }
}

// The physics library comes with the first frame that places a body or collider (the gameplay
// scene's), not with the program: the splash's frames load none of it.
TEST(HeadlessLibrariesTest, ThePhysicsLibraryLoadsWithTheFirstFrameThatUsesIt) {
    const std::string splash = LoadedLibraries("--frames 2");
    ASSERT_NE(splash.find("libc.so"), std::string::npos) << "no library list from the loader";
    EXPECT_EQ(splash.find("libBullet"), std::string::npos) << splash;
    EXPECT_EQ(splash.find("webgrab-physics"), std::string::npos) << splash;

    const std::string playing = LoadedLibraries("--levels 1");
    EXPECT_NE(playing.find("webgrab-physics"), std::string::npos) << playing;
    EXPECT_NE(playing.find("libBulletDynamics"), std::string::npos) << playing;
}

// Without its physics module beside it the program plays the splash, then stops with exit code 1
// and one error line that names the module and the fix, at the frame that first needs physics.
TEST(HeadlessLibrariesTest, AProgramWithoutItsPhysicsModuleStopsWithAnErrorNamingIt) {
    test::TempFolder alone;
    const std::filesystem::path program = alone.Path() / "webgrab";
    std::filesystem::copy_file(std::string(WEBGRAB_BINARY_DIR) + "/webgrab", program);
    const test::CombinedRun run =
        test::RunCombined("\"" + program.string() + "\" --headless --levels 1 --data-dir \"" +
                          (alone.Path() / "data").string() + "\"" + test::SourceAssets());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Cannot load the physics module " +
                              (alone.Path() / "webgrab-physics.so").string()),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("summary: "), std::string::npos) << run.output;
}

}  // namespace
