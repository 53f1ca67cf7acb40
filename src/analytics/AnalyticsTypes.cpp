/*
 * Registers the analytics component types under their class names and, between tests, clears
 * singleton references, remote values and event listeners that would otherwise carry over.
 */
#include "analytics/AnalyticsTypes.h"

#include "analytics/AnalyticsManager.h"
#include "analytics/FbRemoteValues.h"
#include "analytics/NamedEvents.h"
#include "analytics/QZAnalysisManager.h"
#include "analytics/QZSessionAnalyticsManager.h"
#include "analytics/QZSessionTimeManager.h"
#include "analytics/TenjinSdkInitializer.h"
#include "engine/TypeRegistry.h"

namespace analytics {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<QZAnalysisManager>("QZAnalysisManager");
    types.Register<FbRemoteValues>("FbRemoteValues");
    types.Register<QZSessionAnalyticsManager>("QZSessionAnalyticsManager");
    types.Register<QZSessionTimeManager>("QZSessionTimeManager");
    types.Register<AnalyticsManager>("AnalyticsManager");
    types.Register<TenjinSdkInitializer>("TenjinSdkInitializer");
}

void ResetStatics() {
    // Empties the static reference, so that the next test's manager is not taken for a second live
    // one, which destroys its own object.
    QZAnalysisManager::ResetInstance();
    FbRemoteValues::ResetStatics();
    QZSessionAnalyticsManager::ResetStatics();
    AnalyticsManager::ResetInstance();
    TenjinSdkInitializer::ResetInstance();
    // Replaces the whole listener list, so a listener must subscribe again after a reset.
    NamedEvents::ResetStatics();
}

}  // namespace analytics
