#pragma once

#include <vector>

#include "app/GameTimeSpans.h"
#include "app/Options.h"

namespace engine {
class Engine;
}

namespace app {

/// The stays in the background of a headless run (--background-at): the engine hears that the
/// app was paused when the game time reaches a stay's start and that it came back when the stay
/// is over. Stays that overlap or touch are one stay.
class BackgroundSchedule {
  public:
    explicit BackgroundSchedule(const std::vector<BackgroundStay>& stays);

    /// Tells `engine` of every pause and resume due by `gameSeconds`, in order, and returns how
    /// many it told. Call once a frame with the time of the frame to come.
    int Apply(engine::Engine& engine, double gameSeconds);
    /// Whether the app is in the background now.
    bool paused() const { return spans_.inside(); }

  private:
    GameTimeSpans spans_;
};

}  // namespace app
