#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TempFolder.h"

namespace {

// The libraries the dynamic loader initialises for a headless run with `run` (its length), one a
// line as it names them.
std::string LoadedLibraries(const std::string& run) {
    test::TempFolder data;
    const std::string command = std::string("LD_DEBUG=libs \"") + WEBGRAB_BINARY_DIR +
                                "/webgrab\" --headless " + run + " --data-dir \"" +
                                data.Path().string() + "\" --assets \"" + WEBGRAB_SOURCE_DIR +
                                "/assets\" 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string loaded;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) {
        const std::string line = buffer.data();
        if (line.find("calling init:") != std::string::npos) {
            loaded += line;
        }
    }
    return pclose(pipe) == 0 ? loaded : std::string();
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
    const std::string command = "\"" + program.string() + "\" --headless --levels 1 --data-dir \"" +
                                (alone.Path() / "data").string() + "\" --assets \"" +
                                WEBGRAB_SOURCE_DIR + "/assets\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) {
        output += buffer.data();
    }
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("Cannot load the physics module " +
                          (alone.Path() / "webgrab-physics.so").string()),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("summary: "), std::string::npos) << output;
}

}  // namespace
