#pragma once

#include <vector>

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
    explicit BackgroundSchedule(std::vector<BackgroundStay> stays);

    /// Tells `engine` of every pause and resume due by `gameSeconds`, in order, and returns how
    /// many it told. Call once a frame with the time of the frame to come.
    int Apply(engine::Engine& engine, double gameSeconds);
    /// Whether the app is in the background now.
    bool paused() const { return paused_; }

  private:
    struct Span {
        double from = 0.0;
        double to = 0.0;
    };
    std::vector<Span> spans_;
    std::size_t next_ = 0;
    bool paused_ = false;
};

}  // namespace app
