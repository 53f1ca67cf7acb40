#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/WindowedGame.h"
#include "builtins/Camera.h"
#include "builtins/Renderers.h"
#include "platform/ResourceLoader.h"
#include "support/GlTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/PictureChecks.h"
#include "support/PngPicture.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LoadPng;
using testing_support::Picture;

/// The run the README's picture comes from: the splash, the menu and the tap on PLAY take
/// the first three and a half seconds; then the six-character level, the bot mid-drag.
constexpr int kSeed = 3;
constexpr int kFrames = 300;
constexpr int kLevel = 5;

app::Options ScreenshotOptions(const fs::path& dataDir) {
    app::Options options;
    options.seed = kSeed;
    options.bot = true;
    options.level = kLevel;
    options.frames = kFrames;
    options.dataDir = dataDir;
    options.screenshot = dataDir / "unused.png";
    return options;
}

/// Runs the built program; returns its exit code, with its output in `log`.
int RunProgram(const std::string& prefix, const std::string& arguments, std::string& log) {
    // NOTE: the program unloads Mesa's driver before LeakSanitizer looks (the test binary
    // keeps it loaded, see GlTestEnvironment.h), and Xvfb's session bus leaves a buffer behind:
    // leak checks are for the test binary, not for the program it starts.
    const test::CombinedRun run =
        test::RunCombined("ASAN_OPTIONS=detect_leaks=0 " + prefix + " " + test::GameProgram() +
                          " " + arguments + test::SourceAssets());
    log = run.output;
    return run.exitCode;
}

std::string CommandLine(const fs::path& dataDir, const fs::path& png) {
    return "--screenshot \"" + png.string() + "\" --frames " + std::to_string(kFrames) +
           " --bot --seed " + std::to_string(kSeed) + " --level " + std::to_string(kLevel) +
           " --data-dir \"" + dataDir.string() + "\"";
}

class ScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::PrepareOffscreenGl(); }

    /// The bot's run drawn in this process, as the program draws it; none (with `error_`
    /// set) when no GL context can be made.
    std::unique_ptr<app::WindowedGame> OpenGame(const fs::path& dataDir) {
        platform::sdl::FrontendSettings settings;
        settings.offscreen = true;
        settings.hidden = true;
        settings.vsync = false;
        settings.audio = false;
        return app::WindowedGame::Open(ScreenshotOptions(dataDir),
                                       fs::path(WEBGRAB_SOURCE_DIR) / "assets", settings, error_);
    }
    std::string SkipMessage() const {
        return "No OpenGL 3.3 context through SDL's offscreen (EGL) driver (" + error_ +
               "); the picture tests need Mesa's EGL (libegl-mesa0, libgl1-mesa-dri)";
    }
    static Picture Read(app::WindowedGame& game) {
        Picture p;
        p.width = game.frontend().ViewportWidth();
        p.height = game.frontend().ViewportHeight();
        p.rgb = game.frontend().ReadPixels();
        return p;
    }

    testing_support::LogCapture log_;
    std::string error_;
};

TEST_F(ScreenshotTest, TheBotsLevelShowsBothSkinsAndTheWebLineWhereItIs) {
    test::TempFolder data;
    auto game = OpenGame(data.Path());
    if (!game) {
        GTEST_SKIP() << SkipMessage();
    }
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(game->Step());
    }
    const Picture picture = Read(*game);
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);
    EXPECT_GT(testing_support::DistinctColors(picture), 300) << "the picture is nearly blank";

    engine::Engine& engine = game->game().engine();
    auto& loader = *engine.services().Get<platform::ResourceLoader>();
    for (const char* skin : {"Skins/Skin0", "Skins/Skin1"}) {
        const glm::vec3 color = glm::vec3(loader.LoadMaterial(skin)->color);
        EXPECT_GT(testing_support::CountHue(picture, color), 1500) << skin << " is not on screen";
    }

    engine::Ref<engine::GameObject> web = engine.Find("WebLine");
    ASSERT_TRUE(web);
    engine::Ref<builtins::LineRenderer> line = web->GetComponent<builtins::LineRenderer>();
    ASSERT_TRUE(line && line->material);
    ASSERT_GT(glm::length(line->GetPosition(1) - line->GetPosition(0)), 1.0f)
        << "the bot is not dragging at frame " << kFrames << ": pick another frame count";
    auto camera = engine.FindObjectOfType<builtins::Camera>();
    ASSERT_TRUE(camera);
    EXPECT_GT(
        testing_support::ShareAlongLine(picture, *camera, *line, glm::vec3(line->material->color)),
        0.75);
}

TEST_F(ScreenshotTest, TheProgramWritesTheSamePictureForOneSeedWithOrWithoutADisplay) {
    test::TempFolder folder;
    {
        test::TempFolder data;
        auto game = OpenGame(data.Path());
        if (!game) {
            GTEST_SKIP() << SkipMessage();
        }
        for (int i = 0; i < kFrames; ++i) {
            ASSERT_TRUE(game->Step());
        }
        ASSERT_TRUE(game->frontend().SaveScreenshot(folder / "here.png"));
    }
    const Picture here = LoadPng(folder / "here.png");
    ASSERT_GT(here.width, 0);

    struct Run {
        const char* what;
        std::string prefix;
    };
    std::vector<Run> runs = {{"offscreen, no display", "env -u DISPLAY SDL_VIDEODRIVER=offscreen"}};
    if (std::system("command -v xvfb-run > /dev/null 2>&1") == 0) {
        runs.push_back({"under Xvfb", "xvfb-run -a env -u SDL_VIDEODRIVER"});
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].what);
        test::TempFolder data;
        const fs::path png = folder / ("run" + std::to_string(i) + ".png");
        std::string log;
        ASSERT_EQ(RunProgram(runs[i].prefix, CommandLine(data.Path(), png), log), 0) << log;
        const Picture there = LoadPng(png);
        ASSERT_EQ(there.width, here.width) << log;
        ASSERT_EQ(there.height, here.height);
        // Read-backs may differ by one in a channel; a different game would differ everywhere.
        EXPECT_LT(testing_support::DifferingShare(here, there, 2), 0.001);
    }
}

}  // namespace
