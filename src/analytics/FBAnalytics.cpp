#include "analytics/FBAnalytics.h"

#include <exception>

#include "analytics/NamedEvents.h"
#include "analytics/QZAnalysisManager.h"
#include "engine/Guard.h"
#include "engine/Log.h"

namespace analytics {

void FBAnalytics::CustomEvent(const std::string& s) {
    // NOTE: the manager catches its backend's failures itself; this catch keeps any other
    // failure (a log listener that throws) away from the level loop that sends the event.
    try {
        // Logs the manager's own error line when there is none.
        const engine::Ref<QZAnalysisManager> manager = QZAnalysisManager::instance();
        if (!manager) {
            return;
        }
        // The prefix belongs to this log line only.
        engine::Log::Info("QZ_" + s);
        NamedEvents::Fire(NamedEventSource::EventFacade, s);
        manager->CustomEvent(s);
    } catch (...) {
        engine::Log::Error(engine::DescribeException(std::current_exception()));
    }
}

}  // namespace analytics
