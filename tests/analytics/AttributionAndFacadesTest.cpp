/*
 * Covers three small parts of analytics: the install attribution start-up, a persisted tracking
 * flag, and a catalogue of analytics operations that has no effect. Attribution takes its key from
 * AdsIds when it starts, so the tests set the key before creating the component. Probe structs
 * call operations that the tests do not reach directly, and the fakes record what arrives at the
 * SDKs. Besides the calls themselves, the tests check that the key stays out of the log.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ads/AdsIds.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/GoogleAppTrackingConstants.h"
#include "analytics/TenjinSdkInitializer.h"
#include "support/SystemFixture.h"

namespace analytics {

/// Reaches the purchase reports, which nothing in the game calls yet.
struct TenjinSdkInitializerProbe {
    // An iOS purchase carries a transaction identifier and a receipt. The price is passed beside
    // the quantity of 2 and is reported as 0.99, not multiplied.
    static void IosPurchase(TenjinSdkInitializer& t) {
        t.CompletedIosPurchase("coins_100", "USD", 2, 0.99, "tx-1", "receipt-1");
    }
    // An Android purchase has a signature where the iOS one has a transaction identifier. The
    // receipt is in both.
    static void AndroidPurchase(TenjinSdkInitializer& t) {
        t.CompletedAndroidPurchase("coins_500", "EUR", 1, 4.49, "receipt-2", "signature-2");
    }
};

/// Every operation of the catalogue, with arguments.
struct AnalyticsManagerProbe {
    // The argument values do not matter, since the test expects no effect from any call. An
    // operation that begins to send, log or store something would make that test fail.
    static void CallEverything(AnalyticsManager& a) {
        a.MoreGamesQuit();
        a.MoreGamesCancel();
        a.MoreGamesMore();
        a.PrivacyPolicyConsentYes();
        a.PrivacyPolicyConsentNo();
        a.PrivacyPolicyDocumentReading();
        a.HouseAdsNameEvent("house");
        a.HouseAds_SpecificGameEvent_Click("house", "click");
        a.otherads(3);
        a.adsServed("banner");
        a.currentVersion();
        a.GameStartStatus();
        a.InternetConnection(false);
        a.characterUnlock(7);
        a.characterDeath(2, 7);
        a.OnApplicationQuit();
        a.miniEvents("e", "s");
        a.userTimeSpent();
        a.rewarded_watch(AnalyticsManager::rewardedstate::DOUBLE_COINS, 1, 9);
        a.LevelStatus(AnalyticsManager::levelState::OTHER_MODES, 12);
        a.rateus();
        a.moregames();
        a.AdsLoadStatus("menu");
        a.InHouseLoadStatus("menu");
        a.languageSelect("de");
        a.inAppPurchaseAnalytics("item", true);
        a.AutoFire("item", false);
        a.MatchesWon();
        a.MatchesLoss();
        a.NeverAskAgainForRemoveAds();
        a.crossPromotionAnalysis("shown");
    }
};

}  // namespace analytics

namespace {

using analytics::AnalyticsManager;
using analytics::GoogleAppTrackingConstants;
using analytics::TenjinSdkInitializer;

constexpr const char* kKey = "ATTRIBUTIONKEYFORTHETESTS0000001";

class AttributionAndFacadesTest : public testing_support::SystemFixture {
  protected:
    // Adds the component to a new object and runs one frame, so its start-up is over when the
    // caller looks at the recorded calls.
    TenjinSdkInitializer& CreateInitializer(const std::string& name = "Attribution") {
        TenjinSdkInitializer& t = engine().CreateObject(name).AddComponent<TenjinSdkInitializer>();
        Frame();
        return t;
    }
    // Replaces the whole set of identifiers: all values other than the key go back to those of a
    // default-constructed set.
    void SetKey(const std::string& key) {
        ads::AdsIds::Values ids;
        ids.TenjinKey = key;
        ads::AdsIds::Set(ids);
    }
};

TEST_F(AttributionAndFacadesTest, StartConnectsTheAccountOfTheBuildSettingsWithoutLoggingIt) {
    SetKey(kKey);
    TenjinSdkInitializer& t = CreateInitializer();
    EXPECT_EQ(TenjinSdkInitializer::initializer.Get(), &t);
    // The order is part of the contract: the instance is obtained for the key, the store type is
    // set before connecting, and the subscription to mediation impressions comes last.
    EXPECT_EQ(attribution.calls.Lines(),
              (std::vector<std::string>{std::string("GetInstance(") + kKey + ")",
                                        "SetAppStoreType(GooglePlay)", "Connect()",
                                        "SubscribeMediationImpressions()"}));
    EXPECT_FALSE(log_.Contains(kKey));

    // Connecting again reuses the account's instance; nothing checks or retries.
    t.TenjinConnect();
    // Two calls each, one from the start and one from the explicit connect, so connecting is not
    // guarded against repetition.
    EXPECT_EQ(attribution.calls.Count("GetInstance"), 2);
    EXPECT_EQ(attribution.calls.Count("Connect"), 2);

    // The purchases go through the kept instance, in the order of their arguments.
    analytics::TenjinSdkInitializerProbe::IosPurchase(t);
    analytics::TenjinSdkInitializerProbe::AndroidPurchase(t);
    using Tx = fakes::FakeAttributionInstance::ReportedTransaction;
    // Looking the instance up by key shows that the reports reached the account that was
    // connected. Fields that a platform does not supply must be nullopt, not an empty string.
    EXPECT_EQ(attribution.InstanceOf(kKey)->Transactions(),
              (std::vector<Tx>{
                  Tx{"coins_100", "USD", 2, 0.99, "tx-1", "receipt-1", std::nullopt},
                  Tx{"coins_500", "EUR", 1, 4.49, std::nullopt, "receipt-2", "signature-2"},
              }));
    EXPECT_FALSE(log_.Contains(kKey));
}

// Unlike the ad controller and the analytics manager, this component does not remove duplicates:
// the static pointer moves on to the newest one, and both have connected.
TEST_F(AttributionAndFacadesTest, ALaterInitializerReplacesTheFirstAndNothingIsDestroyed) {
    SetKey(kKey);
    TenjinSdkInitializer& first = CreateInitializer("First");
    TenjinSdkInitializer& second = CreateInitializer("Second");
    EXPECT_EQ(TenjinSdkInitializer::initializer.Get(), &second);
    EXPECT_FALSE(first.IsDestroyed());
    EXPECT_EQ(attribution.calls.Count("Connect"), 2);
}

TEST_F(AttributionAndFacadesTest, WithoutAKeyOrAnSdkAttributionStaysOffWithOneLine) {
    // An empty key means attribution is switched off, and the SDK is not touched at all, not even
    // to obtain an instance.
    SetKey("");
    TenjinSdkInitializer& t = CreateInitializer();
    EXPECT_TRUE(attribution.calls.Calls().empty());
    EXPECT_EQ(log_.Texts().size(), 1u);
    // The single line names the missing setting, so whoever reads the log knows what to fill in.
    EXPECT_TRUE(log_.Contains("TenjinKey"));
    // No instance: the purchase reports report nothing.
    analytics::TenjinSdkInitializerProbe::IosPurchase(t);
    EXPECT_TRUE(attribution.calls.Calls().empty());

    log_.Clear();
    // The key is put back so that the missing SDK is the sole reason left for attribution to stay
    // off.
    SetKey(kKey);
    engine().services().Set<platform::AttributionSdk>(nullptr);
    CreateInitializer("NoSdk");
    EXPECT_EQ(log_.Texts(),
              std::vector<std::string>{
                  "Install attribution is off: this platform has no attribution SDK"});
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(AttributionAndFacadesTest, TrackingFlagIsPersistedAndSavedAtOnce) {
    EXPECT_FALSE(GoogleAppTrackingConstants::hasShownGpAppTrackiing());
    GoogleAppTrackingConstants::setAppTracking(true);
    EXPECT_TRUE(GoogleAppTrackingConstants::hasShownGpAppTrackiing());
    EXPECT_EQ(prefs.SavedInt("GoogleAppTracking"), 1);
    GoogleAppTrackingConstants::setAppTracking(false);
    EXPECT_FALSE(GoogleAppTrackingConstants::hasShownGpAppTrackiing());
    EXPECT_EQ(prefs.SavedInt("GoogleAppTracking"), 0);
    // Two calls to the setter and two saves: the flag is written out at once, both when it is set
    // and when it is cleared.
    EXPECT_EQ(prefs.SaveCount(), 2);
    // Only exactly 1 counts as shown.
    prefs.SetInt("GoogleAppTracking", 2);
    EXPECT_FALSE(GoogleAppTrackingConstants::hasShownGpAppTrackiing());
}

TEST_F(AttributionAndFacadesTest, AnalyticsCatalogueDoesNothingAndIsASingleton) {
    engine::Ref<AnalyticsManager> a = AnalyticsManager::Instance();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->gameObject().name(), "AnalyticsManager");
    EXPECT_TRUE(a->TimeSpentAnalytics);
    Frame();
    log_.Clear();
    // Taken after creation, so the comparison at the end shows that none of the operations creates
    // or removes an object.
    const std::size_t objects = engine().ObjectCount();

    analytics::AnalyticsManagerProbe::CallEverything(*a);
    // Pausing and resuming sends the engine's own notifications through the component as well,
    // which must have no effect either.
    engine().SetApplicationPaused(true);
    engine().SetApplicationPaused(false);
    Frame();
    EXPECT_TRUE(log_.Texts().empty());
    EXPECT_TRUE(analytics.calls.Calls().empty());
    EXPECT_TRUE(engineAnalytics.calls.Calls().empty());
    EXPECT_TRUE(attribution.calls.Calls().empty());
    EXPECT_EQ(prefs.SaveCount(), 0);
    EXPECT_EQ(engine().ObjectCount(), objects);
    // Asking again after all those calls returns the same object instead of creating another.
    EXPECT_EQ(AnalyticsManager::Instance(), a);
}

}  // namespace
