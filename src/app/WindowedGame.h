#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/AdFigures.h"
#include "app/AdInspector.h"
#include "app/AdScreenBridge.h"
#include "app/Bot.h"
#include "app/Game.h"
#include "app/GameSoundGate.h"
#include "app/Options.h"
#include "app/RunCapture.h"
#include "app/TimedFrameListener.h"
#include "backends/sdl/DesktopFrontend.h"
#include "backends/sdl/SyntheticMouse.h"
#include "engine/Clock.h"

namespace app {

/// The game in a desktop window: the Game wiring with the desktop frontend as its renderer,
/// sound and pointer source, and with --bot the bot playing through the same pointer (the
/// window's mouse and touch are ignored until the bot has played its levels, then they play).
/// Interactive runs follow the real clock, paced to the display; screenshot runs step a virtual
/// clock by 1/60 s a frame as fast as they can, so a seeded run draws the same picture every time.
/// A shown window opens where it was when it last closed (window.json in the data folder, see
/// WindowPlaceFile.h), else fitted to the display.
class WindowedGame {
  public:
    /// None, with `error` set, when the window cannot be opened. Throws std::runtime_error
    /// when the game itself cannot be set up (see Game).
    static std::unique_ptr<WindowedGame> Open(const Options& options,
                                              const std::filesystem::path& assetsDir,
                                              const platform::sdl::FrontendSettings& settings,
                                              std::string& error);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    /// One frame: window events, the engine's frame, drawing, showing it, and in interactive
    /// runs the wait for the next one. False once the player has closed the window.
    bool Step();

    /// Writes the frame drawn last to the next free webgrab-N.png in the data folder (F12),
    /// never over an earlier one, and logs where; none, with an error line, when it cannot.
    std::optional<std::filesystem::path> SaveNextScreenshot();

    Game& game() { return *game_; }
    platform::sdl::DesktopFrontend& frontend() { return *frontend_; }
    /// The run's ad figures; none when the game has no mediation SDK.
    const AdFigures* adFigures() const { return adFigures_.get(); }
    /// The bot when it plays, else none.
    Bot* bot() { return bot_.get(); }
    /// With --capture: writes the capture of the run so far (RunCapture::Finished); else 0.
    int FinishCapture();
    /// Frame time figures averaged over the last half second (what the stats overlay shows).
    const platform::sdl::FrameStats& stats() const { return shown_; }
    /// The same figures averaged over the whole run but its first frame (which builds the
    /// shaders, the font atlas and the first level).
    platform::sdl::FrameStats RunAverages() const;

  private:
    struct Totals {
        double start = 0.0;
        int frames = 0;
        double work = 0.0;
        double physics = 0.0;
    };
    WindowedGame(const Options& options, bool virtualTime);
    void UpdateStats(double workSeconds, double physicsSeconds);
    /// Gives the pointer back to the window's mouse and touch once the bot is done.
    void HandMouseBack();
    /// Does a window's action to the game, and captures it with --capture.
    void Act(WindowAction action);
    /// The bot's frame while a full-screen ad is up: it looks at the ad for a moment, then
    /// clicks its close button through the window as a player would; a rewarded ad it watches
    /// to the end, for the reward.
    void BotFacesAd();
    static platform::sdl::FrameStats Averages(const Totals& totals, double now);

    Options options_;
    bool virtualTime_;
    engine::VirtualClock virtualClock_;
    engine::RealClock realClock_;
    /// --capture: the game's clock is the virtual one, moved each frame by the real seconds
    /// the frame took, so that the capture holds what the game saw.
    std::unique_ptr<RunCapture> capture_;
    double lastRealFrame_ = 0.0;
    std::unique_ptr<TimedFrameListener> physicsTimer_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<platform::sdl::DesktopFrontend> frontend_;
    std::unique_ptr<Bot> bot_;
    std::unique_ptr<AdFigures> adFigures_;
    AdInspectorView inspector_;
    std::unique_ptr<AdScreenBridge> adBridge_;
    std::unique_ptr<GameSoundGate> sound_;
    std::unique_ptr<platform::sdl::SyntheticMouse> botMouse_;
    bool botMouseDown_ = false;
    glm::vec2 botMouseAt_{0.0f};
    /// Frames the full-screen ad on screen has been up.
    int adFrames_ = 0;
    bool mouseReturned_ = false;
    /// A shown window's place is kept in the data folder when the game closes.
    bool rememberPlace_ = false;
    double lastPresent_ = 0.0;

    // Figures since the overlay's were last updated, and since the first frame.
    Totals window_;
    Totals run_;
    bool firstFrame_ = true;
    platform::sdl::FrameStats shown_;
};

/// Plays in a window until the player closes it, or for --frames frames; with --screenshot
/// writes a PNG of the last frame. Returns the process exit code.
int RunWindowed(const Options& options, const std::filesystem::path& assetsDir, bool offscreen);

}  // namespace app
