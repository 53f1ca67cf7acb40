/*
 * Checks that a numbered file is written under one more than the highest number already in the
 * folder, and that nothing there is overwritten. Each case starts from its own temporary folder,
 * filled with files whose text names them, so a replaced file shows by its contents. The write
 * returns the path it used, or no path and a message in the error string.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/NumberedFile.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Binary mode and stream iterators keep every byte, including zeros and line ends.
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NumberedFileTest, TheNextNumberFollowsTheHighestAndNoFileIsReplaced) {
    struct Case {
        const char* what;
        /// Files there before; a name ending in "/" is a folder.
        std::vector<std::string> existing;
        std::string expected;
    };
    // The gap case gives 8 and not 3: the highest number, 7, counts, not the first free one. A
    // name counts only with the exact prefix, digits and the exact suffix, so webgrab--3.png and
    // webgrab-5.png.bak leave the next number at 1.
    const Case cases[] = {
        {"an empty folder", {}, "webgrab-1.png"},
        {"after two pictures", {"webgrab-1.png", "webgrab-2.png"}, "webgrab-3.png"},
        {"after a gap", {"webgrab-2.png", "webgrab-7.png"}, "webgrab-8.png"},
        {"other names do not count",
         {"webgrab-.png", "webgrab-x.png", "webgrab-4.jpg", "other-9.png", "webgrab-5.png.bak",
          "webgrab--3.png"},
         "webgrab-1.png"},
        {"a folder of the next name is stepped over",
         {"webgrab-1.png", "webgrab-2.png/"},
         "webgrab-3.png"},
        {"a number too large to follow is not counted",
         {"webgrab-99999999999999999999.png"},
         "webgrab-1.png"},
    };
    // The zero and 255 bytes would show a write that stopped at a zero or treated the data as
    // text.
    const std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        for (const std::string& name : c.existing) {
            if (name.back() == '/') {
                fs::create_directories(folder / name);
            } else {
                std::ofstream(folder / name) << "earlier " << name;
            }
        }
        std::string error;
        const std::optional<fs::path> file =
            app::WriteNumberedFile(folder.Path(), "webgrab-", ".png", bytes, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(*file, folder / c.expected);
        EXPECT_EQ(Contents(*file), std::string(bytes.begin(), bytes.end()));
        for (const std::string& name : c.existing) {
            if (name.back() != '/') {
                EXPECT_EQ(Contents(folder / name), "earlier " + name) << name << " was replaced";
            }
        }
    }
}

TEST(NumberedFileTest, PicturesInARowEachGetTheirOwnFile) {
    test::TempFolder folder;
    std::string error;
    for (int i = 1; i <= 3; ++i) {
        // Picture i is i bytes of value i, so that the first and third can be told apart below.
        const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(i),
                                              static_cast<std::uint8_t>(i));
        const auto file = app::WriteNumberedFile(folder.Path(), "webgrab-", ".png", bytes, error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->filename(), "webgrab-" + std::to_string(i) + ".png");
    }
    EXPECT_EQ(Contents(folder / "webgrab-1.png"), std::string(1, '\1'));
    EXPECT_EQ(Contents(folder / "webgrab-3.png"), std::string(3, '\3'));
}

TEST(NumberedFileTest, AFolderThatIsNotThereIsAnErrorNamingIt) {
    test::TempFolder folder;
    std::string error;
    const fs::path missing = folder / "missing";
    EXPECT_FALSE(app::WriteNumberedFile(missing, "webgrab-", ".png", {1, 2}, error));
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
