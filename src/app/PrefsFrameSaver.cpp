#include "app/PrefsFrameSaver.h"

#include "engine/Engine.h"
#include "platform/PrefsStore.h"

namespace app {

void PrefsFrameSaver::EarlyFrame(engine::Engine&) {
    prefs_.Save();
}

void PrefsFrameSaver::LateFrame(engine::Engine& engine) {
    // NOTE: the callback runs later in this same frame, while this saver is still registered.
    engine.AfterRelease([this] { prefs_.Save(); });
}

void PrefsFrameSaver::ApplicationPaused(engine::Engine&, bool paused) {
    // A paused app may be ended by the system without another frame.
    if (paused) {
        prefs_.Save();
    }
}

}  // namespace app
