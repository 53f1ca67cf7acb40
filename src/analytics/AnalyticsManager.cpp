/*
 * Publishes eleven operations of the manager by name, so that a scene control can be bound to
 * them.
 */
#include "analytics/AnalyticsManager.h"

#include "engine/Describe.h"

namespace analytics {

// An operation can be bound by name only if it is listed here. None of the listed ones takes an
// argument; LevelStatus, which does, is not listed, and neither is currentVersion, though it takes
// none.
void AnalyticsManager::Describe(engine::TypeRegistry::Builder<AnalyticsManager>& t) {
    // The operations a scene may wire to a button, as the menus would.
    t.Method<&AnalyticsManager::MoreGamesQuit>("MoreGamesQuit")
        .Method<&AnalyticsManager::MoreGamesCancel>("MoreGamesCancel")
        .Method<&AnalyticsManager::MoreGamesMore>("MoreGamesMore")
        .Method<&AnalyticsManager::PrivacyPolicyConsentYes>("PrivacyPolicyConsentYes")
        .Method<&AnalyticsManager::PrivacyPolicyConsentNo>("PrivacyPolicyConsentNo")
        .Method<&AnalyticsManager::PrivacyPolicyDocumentReading>("PrivacyPolicyDocumentReading")
        .Method<&AnalyticsManager::rateus>("rateus")
        .Method<&AnalyticsManager::moregames>("moregames")
        .Method<&AnalyticsManager::MatchesWon>("MatchesWon")
        .Method<&AnalyticsManager::MatchesLoss>("MatchesLoss")
        .Method<&AnalyticsManager::NeverAskAgainForRemoveAds>("NeverAskAgainForRemoveAds");
}

}  // namespace analytics
