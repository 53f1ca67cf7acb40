#pragma once

#include "engine/FrameListener.h"

namespace platform {
class PrefsStore;
}

namespace app {

/// Brings what the game sets in the PrefsStore to permanent storage within one frame of the
/// change: it saves at the end of every frame, once the objects destroyed in it have been
/// released (their OnDestroy may still set values), and when the app is paused. A store with
/// nothing pending writes nothing, so frames that change nothing cost nothing. Changes made
/// between two frames (a scene load at the end of a frame, a pause handler, the set-up before
/// the first frame) are saved at the start of the next frame, before it changes anything more.
/// The orderly quit saves through the store itself. Main thread only.
class PrefsFrameSaver final : public engine::FrameListener {
  public:
    /// `prefs` outlives this; register it with the engine that calls it.
    explicit PrefsFrameSaver(platform::PrefsStore& prefs) : prefs_(prefs) {}

    void EarlyFrame(engine::Engine& engine) override;
    void LateFrame(engine::Engine& engine) override;
    void ApplicationPaused(engine::Engine& engine, bool paused) override;

  private:
    platform::PrefsStore& prefs_;
};

}  // namespace app
