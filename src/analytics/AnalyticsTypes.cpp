#include "analytics/AnalyticsTypes.h"

#include "analytics/QZAnalysisManager.h"
#include "engine/TypeRegistry.h"

namespace analytics {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<QZAnalysisManager>("QZAnalysisManager");
}

void ResetStatics() {
    QZAnalysisManager::ResetInstance();
}

}  // namespace analytics
