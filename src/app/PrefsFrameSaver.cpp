#include "app/PrefsFrameSaver.h"

#include <algorithm>

#include "backends/sqlite/SqlitePrefsStore.h"
#include "engine/Engine.h"

namespace app {

void PrefsFrameSaver::EarlyFrame(engine::Engine&) {
    if (framesToWait_ > 0) {
        --framesToWait_;
    }
    Save();
}

void PrefsFrameSaver::LateFrame(engine::Engine& engine) {
    // NOTE: the callback runs later in this same frame, while this saver is still registered.
    engine.AfterRelease([this] { Save(); });
}

void PrefsFrameSaver::ApplicationPaused(engine::Engine&, bool paused) {
    // A paused app may be ended by the system without another frame.
    if (paused) {
        prefs_.Flush();
        Settle();
    }
}

void PrefsFrameSaver::Save() {
    if (framesToWait_ > 0) {
        return;
    }
    prefs_.Commit();
    Settle();
}

void PrefsFrameSaver::Settle() {
    if (!prefs_.SaveFailing()) {
        framesToWait_ = 0;
        gap_ = 0;
        return;
    }
    if (framesToWait_ == 0) {
        gap_ = std::clamp(gap_ * 2, 1, kMaxRetryFrames);
        framesToWait_ = gap_;
    }
}

}  // namespace app
