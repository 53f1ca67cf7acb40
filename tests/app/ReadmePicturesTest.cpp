// The pictures of the README and docs/ are the program's own: each is drawn again with the
// command docs/pictures.txt gives it (the list scripts/draw-pictures.sh reads) and compared
// with the committed file, and the README shows each picture's command.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/PictureChecks.h"
#include "support/PngPicture.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LoadPng;
using testing_support::Picture;

/// A pixel differs when one of its channels is more than this apart (of 255) ...
constexpr int kChannelTolerance = 8;
/// ... and a redrawn picture matches when at most this share of its pixels differ. Software GL
/// draws these pictures bit for bit the same from run to run, in the sanitizer builds and under
/// Xvfb; the allowance is for another Mesa's rounding of blends and glyph edges. The smallest
/// change of content drawn (the menu's banner text) moves 0.4 % of the pixels.
constexpr double kDifferingPixelsAllowed = 0.001;

/// A picture and the arguments of the command that draws it, as docs/pictures.txt lists them.
struct ListedPicture {
    /// From the source tree's root: "docs/menu.png".
    std::string file;
    /// "--frames 240 --seed 1 --device flagship"; the run adds --screenshot and --data-dir.
    std::string arguments;
};

const fs::path& SourceDir() {
    static const fs::path dir = WEBGRAB_SOURCE_DIR;
    return dir;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Every run of white space as one space, none at the ends: text as Markdown shows it.
std::string Collapsed(const std::string& text) {
    std::string out;
    bool space = false;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            space = !out.empty();
            continue;
        }
        if (space) {
            out += ' ';
            space = false;
        }
        out += c;
    }
    return out;
}

/// The list's entries; blank lines and lines that begin with # are left out.
std::vector<ListedPicture> ReadPictureList() {
    std::vector<ListedPicture> list;
    std::istringstream lines(ReadText(SourceDir() / "docs" / "pictures.txt"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        ListedPicture picture;
        if (!(words >> picture.file) || picture.file.front() == '#') {
            continue;
        }
        std::getline(words, picture.arguments);
        picture.arguments = Collapsed(picture.arguments);
        list.push_back(picture);
    }
    return list;
}

/// Draws `listed` again with its command and compares it with the committed file; sets `noGl`
/// instead when the program finds no OpenGL context to draw with.
void ExpectRedrawnAsCommitted(const ListedPicture& listed, std::string& noGl) {
    const Picture committed = LoadPng(SourceDir() / listed.file);
    ASSERT_GT(committed.width, 0) << listed.file << " cannot be read as a PNG";

    test::TempFolder folder;
    const fs::path data = folder / "data";
    fs::create_directory(data);
    const fs::path drawn = folder / "drawn.png";
    // As scripts/draw-pictures.sh runs it: no display, so SDL's offscreen (EGL) driver draws.
    // NOTE: the program unloads Mesa's driver before LeakSanitizer looks: leak checks are for
    // the test binary, not for the program it starts.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 " +
        test::GameProgram() + " --screenshot \"" + drawn.string() + "\" " + listed.arguments +
        " --data-dir \"" + data.string() + "\" -q";
    const test::CombinedRun run = test::RunCombined(command);
    const int status = run.exitCode;
    const std::string& output = run.output;
    if (status != 0 && output.find("No window for the screenshot") != std::string::npos) {
        noGl = output;
        return;
    }
    ASSERT_EQ(status, 0) << command << "\n" << output;

    const Picture redrawn = LoadPng(drawn);
    ASSERT_EQ(redrawn.width, committed.width) << output;
    ASSERT_EQ(redrawn.height, committed.height);
    const double differing =
        testing_support::DifferingPixelShare(committed, redrawn, kChannelTolerance);
    EXPECT_LE(differing, kDifferingPixelsAllowed)
        << listed.file << " is not what its command draws now (" << differing * 100.0
        << " % of the pixels differ): redraw it with "
        << "scripts/draw-pictures.sh " << listed.file << " and look at it";
}

// NOTE: one test for the whole list, read as it runs: the list is not read while the test
// program starts (as a parameter list would be), so every other test starts as before.
TEST(ReadmePictures, EachPictureIsWhatItsCommandDrawsNow) {
    const std::vector<ListedPicture> list = ReadPictureList();
    ASSERT_FALSE(list.empty());
    for (const ListedPicture& listed : list) {
        SCOPED_TRACE(listed.file + ": webgrab --screenshot " + listed.file + " " +
                     listed.arguments);
        std::string noGl;
        ExpectRedrawnAsCommitted(listed, noGl);
        if (!noGl.empty()) {
            GTEST_SKIP() << "No OpenGL context through SDL's offscreen (EGL) driver; the picture "
                            "tests need Mesa's EGL (libegl-mesa0, libgl1-mesa-dri): "
                         << noGl;
        }
    }
}

TEST(ReadmePictures, EveryPictureIsListedOnceAndTheReadmeGivesItsCommand) {
    const std::vector<ListedPicture> list = ReadPictureList();
    ASSERT_FALSE(list.empty());
    const std::string readme = ReadText(SourceDir() / "README.md");
    const std::string shown = Collapsed(readme);
    std::set<std::string> listed;
    for (const ListedPicture& picture : list) {
        EXPECT_TRUE(listed.insert(picture.file).second) << picture.file << " is listed twice";
        const std::string command = "--screenshot " + picture.file + " " + picture.arguments;
        EXPECT_NE(shown.find(command), std::string::npos)
            << "README.md does not give the command of " << picture.file << ": webgrab " << command
            << " --data-dir \"$(mktemp -d)\"";
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(SourceDir() / "docs")) {
        if (entry.path().extension() == ".png") {
            const std::string file = "docs/" + entry.path().filename().string();
            EXPECT_EQ(listed.count(file), 1u) << file << " is not in docs/pictures.txt";
        }
    }
    const std::regex shownPicture(R"(\]\((docs/[^)\s]+\.png)\))");
    for (std::sregex_iterator it(readme.begin(), readme.end(), shownPicture), end; it != end;
         ++it) {
        EXPECT_EQ(listed.count((*it)[1].str()), 1u)
            << "README.md shows " << (*it)[1].str() << ", which docs/pictures.txt does not list";
    }
}

}  // namespace
