#pragma once

#include <string>

#include "gameplay/GenericSingletonClass.h"

namespace analytics {

/// A catalogue of game-analytics operations (menus, privacy consent, house ads, characters,
/// levels, rewarded videos, purchases, matches) that a scene may wire to its controls. Every
/// operation accepts its arguments and does nothing: it sends nothing, logs nothing and changes
/// nothing. One instance lives for the run (GenericSingletonClass).
///
/// Main thread only.
class AnalyticsManager : public gameplay::GenericSingletonClass<AnalyticsManager> {
  public:
    /// What a rewarded video was watched for.
    enum class rewardedstate : int {
        FREE_COINS = 0,
        EXTRA_LIFE = 1,
        POWER_INCREASE = 2,
        HEALTH_INCREASE = 3,
        UNLOCK_LEVEL = 4,
        NO_VIDEO = 5,
        UNLOCK_PLAYER = 6,
        DOUBLE_COINS = 7,
    };

    /// Where a level stands.
    enum class levelState : int {
        LEVEL_STARTED = 0,
        LEVEL_ENDED = 1,
        HIGH_LEVEL_STARTED = 2,
        HIGH_LEVEL_ENDED = 3,
        OTHER_MODES = 4,
    };

    /// Nothing reads it.
    bool TimeSpentAnalytics = true;

    void MoreGamesQuit() {}
    void MoreGamesCancel() {}
    void MoreGamesMore() {}
    void PrivacyPolicyConsentYes() {}
    void PrivacyPolicyConsentNo() {}
    void PrivacyPolicyDocumentReading() {}
    void HouseAdsNameEvent(const std::string& /*name*/) {}
    void HouseAds_SpecificGameEvent_Click(const std::string& /*name*/,
                                          const std::string& /*input*/) {}
    void otherads(int /*adcompany*/) {}
    void adsServed(const std::string& /*type*/) {}
    void currentVersion() {}
    void GameStartStatus() {}
    void InternetConnection(bool /*check*/) {}
    void characterUnlock(int /*characterId*/) {}
    void characterDeath(int /*levelId*/, int /*characterId*/) {}
    /// The reaction to the app quitting.
    void OnApplicationQuit() {}
    void miniEvents(const std::string& /*events*/, const std::string& /*status*/) {}
    void rewarded_watch(rewardedstate /*gamestate*/, int /*playerID*/, int /*levelno*/) {}
    void LevelStatus(levelState /*levelstate*/, int /*levelNumber*/) {}
    void rateus() {}
    void moregames() {}
    void AdsLoadStatus(const std::string& /*loc*/) {}
    void InHouseLoadStatus(const std::string& /*loc*/) {}
    void languageSelect(const std::string& /*lang*/) {}
    void inAppPurchaseAnalytics(const std::string& /*itemName*/, bool /*status*/) {}
    void AutoFire(const std::string& /*itemName*/, bool /*status*/) {}
    void MatchesWon() {}
    void MatchesLoss() {}
    void NeverAskAgainForRemoveAds() {}
    void crossPromotionAnalysis(const std::string& /*status*/) {}

    static void Describe(engine::TypeRegistry::Builder<AnalyticsManager>& t);

  protected:
    /// The reaction to the app going to the background or returning.
    void OnApplicationPause(bool /*pauseStatus*/) override {}

  private:
    friend struct AnalyticsManagerProbe;

    void userTimeSpent() {}
};

}  // namespace analytics
