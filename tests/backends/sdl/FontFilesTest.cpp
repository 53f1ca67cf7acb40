#include "backends/sdl/FontFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The machines that build the game have the font package its .deb depends on: each UI font is
// that package's TrueType file, not a substitute.
TEST(FontFilesTest, TheUiFontsAreFoundThroughFontconfig) {
    struct Case {
        const char* pattern;
        const char* file;
    };
    for (const Case& c : {Case{platform::sdl::kUiFontPattern, "DejaVuSans-Bold.ttf"},
                          Case{platform::sdl::kStatsFontPattern, "DejaVuSans.ttf"}}) {
        SCOPED_TRACE(c.pattern);
        const std::string found = platform::sdl::FindFontFile(c.pattern);
        EXPECT_TRUE(std::filesystem::is_regular_file(found)) << found;
        EXPECT_EQ(std::filesystem::path(found).filename(), c.file);
    }
}

}  // namespace
