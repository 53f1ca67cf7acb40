#pragma once

#include "engine/FrameListener.h"

namespace platform {
class SqlitePrefsStore;
}

namespace app {

/// Brings what the game sets in the PrefsStore to permanent storage within one frame of the
/// change: it saves at the end of every frame, once the objects destroyed in it have been
/// released (their OnDestroy may still set values), and when the app is paused. A store with
/// nothing pending writes nothing, so frames that change nothing cost nothing. Changes made
/// between two frames (a scene load at the end of a frame, a pause handler, the set-up before
/// the first frame) are saved at the start of the next frame, before it changes anything more.
///
/// The saves of the frames never wait for the file: a save that fails (another program holds
/// the write lock, the disk is full) keeps its changes pending, and the next tries come after
/// 1, 2, 4 ... frames, at most kMaxRetryFrames apart, until one succeeds. The pause flushes
/// what is pending, waiting a bounded time for a lock (SqlitePrefsStore::Flush); the orderly
/// quit flushes through the store itself. Main thread only.
class PrefsFrameSaver final : public engine::FrameListener {
  public:
    /// The longest gap between two tries of a failing save: about a second at 60 frames a second.
    static constexpr int kMaxRetryFrames = 64;

    /// `prefs` outlives this; register it with the engine that calls it.
    explicit PrefsFrameSaver(platform::SqlitePrefsStore& prefs) : prefs_(prefs) {}

    void EarlyFrame(engine::Engine& engine) override;
    void LateFrame(engine::Engine& engine) override;
    void ApplicationPaused(engine::Engine& engine, bool paused) override;

  private:
    void Save();
    // Starts the next gap after a failed try, or ends the gaps after a success.
    void Settle();

    platform::SqlitePrefsStore& prefs_;
    // Frames left before the next try, and the length of the last gap.
    int framesToWait_ = 0;
    int gap_ = 0;
};

}  // namespace app
