/*
 * Keeps one yes-or-no flag as an integer in the preferences store, which is looked up through the
 * current engine on each call, so an engine must exist.
 */
#include "analytics/GoogleAppTrackingConstants.h"

#include "engine/Engine.h"
#include "platform/PrefsStore.h"

namespace analytics {
namespace {

platform::PrefsStore& Prefs() {
    return engine::Engine::Current().services().Require<platform::PrefsStore>();
}

}  // namespace

void GoogleAppTrackingConstants::setAppTracking(bool target) {
    platform::PrefsStore& prefs = Prefs();
    prefs.SetInt(kKey, target ? 1 : 0);
    prefs.Save();
}

bool GoogleAppTrackingConstants::hasShownGpAppTrackiing() {
    // A stored value other than 1, such as 2, also reads as false.
    return Prefs().GetInt(kKey, 0) == 1;
}

}  // namespace analytics
