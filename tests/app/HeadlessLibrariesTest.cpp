#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/TempFolder.h"

namespace {

// The headless program starts without the window's libraries: the dynamic loader names every
// library it initialises, and none of them is SDL, GL, EGL, X11 or a sound library.
TEST(HeadlessLibrariesTest, HeadlessRunLoadsNoWindowGlOrSoundLibrary) {
    test::TempFolder data;
    const std::string command = std::string("LD_DEBUG=libs \"") + WEBGRAB_BINARY_DIR +
                                "/webgrab\" --headless --frames 2 --data-dir \"" +
                                data.Path().string() + "\" --assets \"" + WEBGRAB_SOURCE_DIR +
                                "/assets\" 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string loaded;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) {
        const std::string line = buffer.data();
        if (line.find("calling init:") != std::string::npos) {
            loaded += line;
        }
    }
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_NE(loaded.find("libc.so"), std::string::npos) << "no library list from the loader";
    for (const char* name : {"libSDL2", "libGL", "libEGL", "libepoxy", "libX11", "libwayland",
                             "libpulse", "libasound"}) {
        EXPECT_EQ(loaded.find(name), std::string::npos) << name << " is loaded:\n" << loaded;
    }
}

}  // namespace
