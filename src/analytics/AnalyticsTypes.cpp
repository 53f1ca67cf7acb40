#include "analytics/AnalyticsTypes.h"

#include "analytics/FbRemoteValues.h"
#include "analytics/QZAnalysisManager.h"
#include "engine/TypeRegistry.h"

namespace analytics {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<QZAnalysisManager>("QZAnalysisManager");
    types.Register<FbRemoteValues>("FbRemoteValues");
}

void ResetStatics() {
    QZAnalysisManager::ResetInstance();
    FbRemoteValues::ResetStatics();
}

}  // namespace analytics
