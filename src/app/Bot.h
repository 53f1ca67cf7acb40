#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/Fnv1a.h"
#include "app/FrameStep.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Ref.h"

namespace builtins {
class ScriptedPointer;
}
namespace gameplay {
class Level;
}

namespace app {

/// The headless player: it plays through the primary pointer only, as a person would. It waits
/// for the menu's PLAY button to show, looks at it for a moment and taps it where it is drawn;
/// in the gameplay scene it aims at a waiting character's part on screen, presses, drags it
/// across the screen for some frames and lets go, until it has completed its number of levels. Its
/// choices come from its own random numbers, seeded, so a run is the same for a seed. It reports
/// one line when the menu shows and one when it taps PLAY, one progress line per completed level,
/// and a summary. A native alert's dialog (AlertDialogs) stops its play: it lets go of what it
/// holds, reads the alert for a moment and taps its first button, then plays on. Main thread
/// only.
class Bot : public FramePlayer {
  public:
    struct Summary {
        int levels = 0;
        int grabs = 0;
        int releases = 0;
        double gameSeconds = 0.0;
        std::int64_t frames = 0;
        /// A hash of the counters, the frame count, the poses of each completed level's objects
        /// at the frame its completion is seen, and the pose of every object of the level in
        /// play: equal for two runs that played the same.
        std::uint64_t stateHash = 0;
    };
    /// One completed level as the bot played it: the level template's index, the game seconds
    /// the player could play it (from its copy's first frame to its completion, leaving out
    /// frames under a full-screen ad or a native alert, when nobody can touch the game), and
    /// the grabs it took.
    struct LevelRecord {
        int asset = 0;
        double playSeconds = 0.0;
        int grabs = 0;
    };
    using LineSink = std::function<void(const std::string&)>;

    /// `engine` and `pointer` outlive the bot; `print` receives the progress lines.
    Bot(engine::Engine& engine, builtins::ScriptedPointer& pointer, std::uint64_t seed, int levels,
        LineSink print);
    ~Bot() override;
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    /// The label of the menu button that starts the game.
    static constexpr const char* kPlayLabel = "PLAY";

    /// Answers whether a full-screen ad covers the game now. While it does, the bot waits, as a
    /// person would, and takes up its play where it was once the ad has gone.
    using ScreenCovered = std::function<bool()>;
    void SetScreenCovered(ScreenCovered covered) { screenCovered_ = std::move(covered); }

    /// Sets the pointer for the coming frame.
    void BeforeFrame() override;
    /// Looks at what the frame did: a new level, a grab, a completion.
    void AfterFrame() override;
    /// True once the levels are complete and the counter of the last one has advanced (or
    /// stands at the largest int, where it stops).
    bool Done() const;
    /// Frames after which a run that is not done counts as stuck.
    std::int64_t FrameBudget() const;
    Summary Summarise() const;
    /// The levels completed so far, in order.
    const std::vector<LevelRecord>& CompletedLevels() const { return records_; }

    /// Leaves the levels to another player: the bot still taps PLAY, answers alerts and counts
    /// levels, but does not touch a level in play.
    void LeaveLevelsToOthers() { playsLevels_ = false; }
    /// True when the last BeforeFrame found a level in play that the player could touch: no
    /// full-screen ad over the game and no native alert up.
    bool Playing() const { return playing_; }

  private:
    enum class Phase { Waiting, Pressed, Dragging, Sliding };
    /// Before the first level: looking for PLAY, looking at it, holding the tap, waiting for
    /// the game to come.
    enum class MenuPhase { Looking, Seen, Holding, Loading };

    void OnLog(const std::string& text, const std::string& stackTrace, engine::LogType type);
    /// Picks a listed character and the screen point of one of its parts; false when there is
    /// none on screen.
    bool PickTarget(glm::vec2& screen);
    void Wait(int minFrames, int maxFrames);
    /// The menu's side of BeforeFrame, until the first level is in play.
    void MenuStep();
    /// The PLAY button's centre on screen while it shows and takes taps; false otherwise.
    bool FindPlay(glm::vec2& screen) const;
    /// The centre of the first button of a native alert's dialog on screen; false when none.
    bool FindAlertButton(glm::vec2& screen) const;
    /// Attends to a native alert's dialog; false when there is none and nothing is pending.
    bool AlertStep();

    engine::Engine& engine_;
    builtins::ScriptedPointer& pointer_;
    engine::Random random_;
    int levels_;
    LineSink print_;
    ScreenCovered screenCovered_;
    engine::Log::Listener listener_;

    Phase phase_ = Phase::Waiting;
    int framesLeft_ = 30;
    glm::vec2 from_{0.0f};
    glm::vec2 to_{0.0f};
    int dragFrames_ = 1;
    int dragFrame_ = 0;

    MenuPhase menuPhase_ = MenuPhase::Looking;
    int menuFrames_ = 0;
    glm::vec2 playAt_{0.0f};

    /// The alert's side: reading it, then holding the tap on its button. Fixed frame counts, so
    /// the bot's random numbers (and so a seeded run) do not depend on alerts.
    enum class AlertPhase { None, Reading, Holding };
    AlertPhase alertPhase_ = AlertPhase::None;
    int alertFrames_ = 0;

    engine::Ref<gameplay::Level> level_;
    int levelNumber_ = 0;
    int levelAsset_ = 0;
    std::size_t levelCharacters_ = 0;
    double levelStart_ = 0.0;
    int completionsSeen_ = 0;
    int completed_ = 0;
    int startCompleted_ = -1;
    int grabs_ = 0;
    int releases_ = 0;
    bool playsLevels_ = true;
    bool playing_ = false;
    // The level in play: its play seconds so far, the grab count when it came, and whether its
    // completion has been seen.
    double levelPlaySeconds_ = 0.0;
    int levelStartGrabs_ = 0;
    bool levelCompleted_ = false;
    std::vector<LevelRecord> records_;
    // The poses of every completed level's objects at the frame its completion is seen (the
    // flung characters in flight), so that the summary's hash covers the physics of each level.
    std::uint64_t completedPoses_ = kFnvOffset;
};

}  // namespace app
