/*
 * Records one windowed run on the real clock and replays the recording without a window, expecting
 * the same end state or, for an edited recording, a divergence. TheWindowCapture() plays the run
 * once, on first use, and both tests read its file; SetUp() skips a test when there is no capture.
 * Replay() runs a file through the replay and hands back its exit code and printed text, which the
 * tests search. Edits go to a copy of the document, so the shared capture stays as recorded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/ExitCodes.h"
#include "app/RunReplay.h"
#include "app/WindowedGame.h"
#include "backends/sdl/SyntheticMouse.h"
#include "builtins/Camera.h"
#include "builtins/Screen.h"
#include "builtins/Ui.h"
#include "gameplay/GameManager.h"
#include "gameplay/GrabableCharacter.h"
#include "gameplay/Level.h"
#include "support/GlTestEnvironment.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(WEBGRAB_SOURCE_DIR) / "assets";

/// A window run captured once for the suite: on the real clock (frames of uneven length, some
/// held up on purpose), the mouse through the window's own event path clicking PLAY and
/// dragging at the level's character, and the window resized on the way.
struct WindowCapture {
    test::TempFolder folder;
    fs::path file;
    /// Why there is none (no offscreen OpenGL); empty when there is.
    std::string missing;
    /// The frame the press on PLAY reached the game.
    std::int64_t playPressFrame = 0;
    std::string stateHash;
};

/// Steps `game` once, holding the frame up by 0 to 24 ms, as a busy machine would.
bool Step(app::WindowedGame& game, int i) {
    // 7 and 25 share no factor, so 25 frames in a row take each delay once in a scattered order:
    // frames 1, 2, 3 and 4 wait 7, 14, 21 and 3 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds((i * 7) % 25));
    return game.Step();
}

const WindowCapture& TheWindowCapture() {
    // A function-local static: the first caller plays the whole run and later callers get the same
    // object. A failed start is kept too, with the reason in `missing`, and is not tried again.
    static const std::unique_ptr<WindowCapture> capture = [] {
        auto c = std::make_unique<WindowCapture>();
        testing_support::PrepareOffscreenGl();
        c->file = c->folder / "window.json";
        app::Options options;
        options.seed = 5;
        options.dataDir = c->folder / "data";
        options.capture = c->file;
        platform::sdl::FrontendSettings settings;
        settings.offscreen = settings.hidden = true;
        settings.vsync = settings.audio = false;
        std::unique_ptr<app::WindowedGame> game =
            app::WindowedGame::Open(options, kAssets, settings, c->missing);
        if (!game) {
            return c;
        }
        engine::Engine& engine = game->game().engine();
        platform::sdl::SyntheticMouse mouse(game->frontend().windowId());
        int i = 0;
        // Stops after 2000 frames if the menu does not come up. `i` runs on through the whole run,
        // since Step() takes its delay from it.
        while (i < 2000 && engine.activeSceneName() != "MainMenu" && Step(*game, i)) {
            ++i;
        }
        game->frontend().SetWindowSize(500, 900);
        for (int k = 0; k < 5; ++k) {
            Step(*game, i++);
        }
        // On the menu the player opens the ad inspector, sets the interstitial's level gap to 1
        // (Enter edits the first value, Backspace takes its text off, Enter applies) and closes
        // it: the first level's break then asks for an interstitial.
        const std::uint32_t window = game->frontend().windowId();
        // Each input event is followed by a frame, so the game takes them one at a time in this
        // order.
        platform::sdl::PushLetterKey(window, 'a');
        Step(*game, i++);
        platform::sdl::PushEditingKey(window, true);
        Step(*game, i++);
        platform::sdl::PushEditingKey(window, false);
        Step(*game, i++);
        platform::sdl::PushTypedText(window, "1");
        Step(*game, i++);
        platform::sdl::PushEditingKey(window, true);
        Step(*game, i++);
        platform::sdl::PushLetterKey(window, 'a');
        Step(*game, i++);
        // Looked up after the resize, because the button's place on screen is worked out from the
        // current screen size.
        auto button = engine.Find("PlayButton")->GetComponent<builtins::Button>();
        const glm::vec2 play = button->ScreenRect(builtins::ScreenPixelSize(engine)).centre;
        mouse.MoveTo(play);
        Step(*game, i++);
        mouse.Press(play);
        Step(*game, i++);
        // Read right after the frame that took the press, so it is that frame's number; the second
        // test finds the press in the recording by it.
        c->playPressFrame = engine.time().frameCount();
        Step(*game, i++);
        mouse.Release(play);
        for (int k = 0; k < 400 && !(gameplay::GameManager::instance &&
                                     gameplay::GameManager::instance->CurrentLevel());
             ++k) {
            Step(*game, i++);
        }
        for (int k = 0; k < 20; ++k) {
            Step(*game, i++);
        }
        if (auto level = gameplay::GameManager::instance->CurrentLevel();
            level && !level->characters.empty()) {
            auto camera = engine.FindObjectOfType<builtins::Camera>();
            const glm::vec3 at =
                camera->WorldToScreenPoint(level->characters.front()->transform().position());
            const glm::vec2 from(at.x, at.y);
            mouse.MoveTo(from);
            mouse.Press(from);
            // The frame comes before the move, so the press gets a frame of its own at the
            // starting point. The last move, 15 * (8, 16), ends at (120, 240), where the button is
            // then released.
            for (int k = 1; k <= 15; ++k) {
                Step(*game, i++);
                mouse.MoveTo(from + glm::vec2(8.0f, 16.0f) * static_cast<float>(k));
            }
            mouse.Release(from + glm::vec2(120.0f, 240.0f));
        }
        for (int k = 0; k < 240; ++k) {
            Step(*game, i++);
        }
        // The state hash is read from what FinishCapture() prints, so standard output is captured
        // around it.
        testing::internal::CaptureStdout();
        const int written = game->FinishCapture();
        const std::string line = testing::internal::GetCapturedStdout();
        if (written != 0) {
            c->missing = "the capture was not written: " + line;
        }
        const std::size_t hash = line.find("state hash ");
        // "state hash " is 11 characters long, so the hash starts 11 past the match; 16 characters
        // are taken.
        c->stateHash = hash == std::string::npos ? "" : line.substr(hash + 11, 16);
        return c;
    }();
    return *capture;
}

/// Replays `file` in a temporary folder; its exit code, with its standard output in `out`.
int Replay(const fs::path& file, std::string& out) {
    app::Options options;
    options.replay = file;
    testing::internal::CaptureStdout();
    const int code = app::RunReplay(options, kAssets);
    out = testing::internal::GetCapturedStdout();
    return code;
}

class WindowCaptureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TheWindowCapture().missing.empty()) {
            GTEST_SKIP() << "No captured window run: " << TheWindowCapture().missing;
        }
    }
    testing_support::LogCapture log_;
};

TEST_F(WindowCaptureTest, AWindowRunOnTheRealClockReplaysHeadlessToTheSameStateHash) {
    const WindowCapture& capture = TheWindowCapture();
    std::ifstream in(capture.file);
    const nlohmann::json document = nlohmann::json::parse(in);
    EXPECT_EQ(document["kind"], "window");
    EXPECT_GT(document["frames"]["pointer"].size(), 3U) << "the mouse never reached the game";
    EXPECT_GE(document["frames"]["viewport"].size(), 2U) << "the resize is not captured";
    // Must stop the test on failure, because the next lines index element 0.
    ASSERT_EQ(document["frames"]["remoteEdits"].size(), 1U)
        << "the inspector's edit is not captured";
    EXPECT_EQ(document["frames"]["remoteEdits"][0]["key"], "interstitialLevelGap");
    EXPECT_EQ(document["frames"]["remoteEdits"][0]["text"], "1");

    std::string out;
    ASSERT_EQ(Replay(capture.file, out), app::kSuccessExitCode) << out;
    EXPECT_NE(out.find("replay: the same run as captured: "), std::string::npos) << out;
    EXPECT_NE(out.find("state hash " + capture.stateHash + " (captured"), std::string::npos) << out;
    EXPECT_NE(out.find("scene Gameplay"), std::string::npos) << "PLAY was not replayed: " << out;
}

TEST_F(WindowCaptureTest, AnEditedPointerEventOrFrameLengthIsNamedAtItsFrame) {
    const WindowCapture& capture = TheWindowCapture();
    std::ifstream in(capture.file);
    const nlohmann::json document = nlohmann::json::parse(in);
    const nlohmann::json& pointer = document["frames"]["pointer"];
    std::size_t press = 0;
    // Ends at the size when no event has that frame, which the assertion below turns into a
    // failure.
    while (press < pointer.size() && pointer[press]["frame"] != capture.playPressFrame) {
        ++press;
    }
    ASSERT_LT(press, pointer.size()) << "the press on PLAY is not captured";
    // Frames count from 1 and the list of lengths from 0, so frame n has its length at index n -
    // 1: with the press at frame 500, frame 540 is entry 539.
    const std::int64_t slowFrame = capture.playPressFrame + 40;

    // `frame` is where the replay must report the difference; a negative one means that the frame
    // is not checked.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        std::int64_t frame;
    };
    const Case cases[] = {
        {"the press on PLAY moved aside",
         [press](nlohmann::json& d) { d["frames"]["pointer"][press]["x"] = 3.0; },
         capture.playPressFrame},
        {"a frame twice as long",
         [slowFrame](nlohmann::json& d) {
             auto& seconds = d["frames"]["seconds"][static_cast<std::size_t>(slowFrame - 1)];
             seconds = 2.0 * seconds.get<double>();
         },
         slowFrame},
        // The edit asks for the first level's break: without it the run goes another way
        // there, a frame that depends on the real clock's frames.
        {"the inspector's edit left out",
         [](nlohmann::json& d) { d["frames"]["remoteEdits"] = nlohmann::json::array(); }, -1},
    };
    for (const Case& c : cases) {
        nlohmann::json edited = document;
        c.edit(edited);
        const fs::path file = capture.folder / "edited.json";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the replay reads it.
        std::ofstream(file) << edited.dump();
        std::string out;
        EXPECT_EQ(Replay(file, out), app::kReplayDivergedExitCode) << c.what << ": " << out;
        // The " (" closes the number, so that frame 54 does not match a report of frame 540.
        const std::string at = c.frame < 0 ? "" : std::to_string(c.frame) + " (";
        EXPECT_NE(out.find("went another way than the capture at frame " + at), std::string::npos)
            << c.what << ": " << out;
    }
}

}  // namespace
