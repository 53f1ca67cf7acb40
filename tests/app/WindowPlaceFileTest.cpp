/*
 * Writes and reads the window's saved position and size in temporary folders. Reading gives no
 * value for an absent or unusable file, and for an unusable one also logs its path; writing
 * reports failure through its result and an error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/WindowPlaceFile.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::sdl::WindowRect;

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

TEST(WindowPlaceFileTest, APlaceWrittenIsReadBackAndReplacesTheOldOneWithNothingLeftBeside) {
    test::TempFolder data;
    EXPECT_FALSE(app::ReadWindowPlace(data.Path()).has_value());
    std::string error;
    // The negative x is a legal place, as on a monitor left of the main one.
    ASSERT_TRUE(app::WriteWindowPlace(data.Path(), {-1200, 30, 427, 760}, error)) << error;
    ASSERT_TRUE(app::WriteWindowPlace(data.Path(), {100, 20, 360, 640}, error)) << error;
    EXPECT_EQ(app::ReadWindowPlace(data.Path()), (WindowRect{100, 20, 360, 640}));
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(data.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 1) << "no partial file is left beside it";
}

TEST(WindowPlaceFileTest, AFileThatHoldsNoPlaceIsIgnoredWithAWarningNamingIt) {
    // Besides broken JSON these cover a missing or mistyped field, a fraction, sizes that are not
    // positive, and numbers too large: 3000000000 is above 2147483647, the largest 32-bit int.
    const char* const contents[] = {
        "",
        "not json",
        "{\"x\": 1, \"y\": 2, \"width\": 300",
        "[1, 2, 300, 500]",
        "{\"x\": 1, \"y\": 2, \"width\": 300}",
        "{\"x\": \"1\", \"y\": 2, \"width\": 300, \"height\": 500}",
        "{\"x\": 1.5, \"y\": 2, \"width\": 300, \"height\": 500}",
        "{\"x\": 1, \"y\": 2, \"width\": 0, \"height\": 500}",
        "{\"x\": 1, \"y\": 2, \"width\": 300, \"height\": -500}",
        "{\"x\": 99999999999999999999, \"y\": 2, \"width\": 300, \"height\": 500}",
        "{\"x\": 1, \"y\": 2, \"width\": 3000000000, \"height\": 500}",
    };
    for (const char* text : contents) {
        SCOPED_TRACE(text);
        test::TempFolder data;
        WriteText(data / app::kWindowPlaceFileName, text);
        // Created anew for each text, so a warning from an earlier one cannot satisfy the check.
        testing_support::LogCapture log;
        EXPECT_FALSE(app::ReadWindowPlace(data.Path()).has_value());
        EXPECT_TRUE(log.Contains((data / app::kWindowPlaceFileName).string()));
    }
}

TEST(WindowPlaceFileTest, AFolderThatCannotBeWrittenIsNamedInTheError) {
    test::TempFolder data;
    std::string error;
    // The subfolder was not created, so the write has nowhere to go.
    EXPECT_FALSE(app::WriteWindowPlace(data / "missing", {0, 0, 300, 500}, error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

}  // namespace
