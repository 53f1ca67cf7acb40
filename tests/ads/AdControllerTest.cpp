#include "ads/AdController.h"

#include <gtest/gtest.h>

#include "ads/AdControllerFixture.h"

namespace {

using ads::AdController;
using ads::AdControllerProbe;
using testing_support::AdControllerTest;
using testing_support::Listener;

// Runs once with a controller that survives scene loads and once with one that ends with its
// scene. The preferences are shared by both passes, so the session count grows to 2 by the end.
TEST_F(AdControllerTest, CreationRegistersDeclaresConsentAndCountsTheSession) {
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept across scene loads" : "ends with its scene");
        // Statics are reset so that the second pass registers its own controller instead of
        // meeting the first one's registration. The session count in the preferences is not
        // affected, as the final expectation of 2 shows.
        ResetAllStatics();
        mediation.calls.Clear();
        AdController& c = Create(keep);
        EXPECT_EQ(AdController::instance.Get(), &c);
        EXPECT_EQ(mediation.calls.Lines(),
                  (std::vector<std::string>{"SetHasUserConsent(true)", "SetDoNotSell(false)"}));

        // The handle reads as false once its object is gone, so it can be asked after the scene
        // load, when the plain reference c may dangle.
        engine::Ref<AdController> handle = c.GetRef<AdController>();
        engine().LoadScene("Gameplay");
        Frame();
        EXPECT_EQ(static_cast<bool>(handle), keep);
        if (handle) {
            // A kept controller outlives the scene load, so it is removed by hand before the next
            // pass creates another.
            engine().Destroy(handle->gameObject());
            Frame();
        }
    }
    EXPECT_EQ(prefs.GetInt("GameSession"), 2);
    // The count is written to the preferences without asking for a save. A change that saves
    // during creation would break this.
    EXPECT_EQ(prefs.SaveCount(), 0);
}

// The second controller gives up its place but still runs the rest of its creation: consent is
// declared twice and the session count is 1 + 1 = 2. An early return for duplicates would change
// these numbers.
TEST_F(AdControllerTest, DuplicateDestroysItsObjectButStillDeclaresConsentAndCounts) {
    AdController& first = Create();
    engine::GameObject& other = engine().CreateObject("Second copy");
    other.AddComponent<AdController>();

    // No frame has run since the component was added, so the duplicate must mark its object as
    // destroyed during creation itself.
    EXPECT_TRUE(other.IsDestroyed());
    EXPECT_EQ(AdController::instance.Get(), &first);
    EXPECT_EQ(prefs.GetInt("GameSession"), 2);
    EXPECT_EQ(mediation.calls.Count("SetHasUserConsent"), 2);
    EXPECT_EQ(mediation.calls.Count("SetDoNotSell"), 2);
}

TEST_F(AdControllerTest, WithoutAMediationSdkTheSessionIsStillCounted) {
    engine().services().Set<platform::MediationSdk>(nullptr);
    Create();
    EXPECT_EQ(prefs.GetInt("GameSession"), 1);
    // The app's wiring says at start which services the build lacks; the controller adds nothing.
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(AdControllerTest, InstancePropertyLogsAnErrorWhenThereIsNone) {
    EXPECT_FALSE(AdController::Instance());
    EXPECT_EQ(log_.Errors(), std::vector<std::string>{"AdController instance is null. Make sure "
                                                      "the instance is initialized before "
                                                      "accessing it."});
    AdController& c = Create();
    EXPECT_EQ(AdController::Instance().Get(), &c);
    // The size is still 1 from the first access, so reading a live instance adds no error.
    EXPECT_EQ(log_.Errors().size(), 1u);
}

TEST_F(AdControllerTest, FieldsStartWithTheirDefaults) {
    AdController& c = Create();
    EXPECT_TRUE(c.dontDestroyOnLoad);
    EXPECT_FALSE(c.isSdkInitialized);
    EXPECT_FALSE(c.shouldResetIntersititialTimeOnReward);
    EXPECT_EQ(c.bannerPosition, platform::BannerPosition::TopLeft);
    EXPECT_EQ(c.NativeBannerPos, platform::BannerPosition::TopLeft);
    EXPECT_EQ(c.mRecRetryAttempt, 0);
    EXPECT_EQ(c.interstitialRetryAttempt, 0);
    EXPECT_EQ(AdControllerProbe::PrivateRetryCounters(c), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(c.currentTime_Interstitial, engine::DateTime::MinValue());
    EXPECT_EQ(AdControllerProbe::PrivatePacingMarks(c),
              (std::vector<engine::DateTime>{engine::DateTime::MinValue(),
                                             engine::DateTime::MinValue()}));
    EXPECT_TRUE(c.adaptersUsed.empty());
    EXPECT_FALSE(c.iapInstance);
}

TEST_F(AdControllerTest, SoundToggleLogsAndNotifiesInOrder) {
    AdController& c = Create();
    log_.Clear();
    // The delegate is kept in a variable so that the same value serves to subscribe and to
    // unsubscribe.
    const auto sound = AdController::SoundDelegate::Bind<&Listener::Sound>(&listener);
    AdController::SubscribeUpdateGameSoundMethod(sound);
    c.UpdateGame_Sounds_Banners(false);
    c.UpdateGame_Sounds_Banners(true);
    AdController::UnsubscribeUpdateGameSoundMethod(sound);
    // With nobody subscribed the call still writes its log line. That is why three texts are
    // expected but just two listener calls.
    c.UpdateGame_Sounds_Banners(false);

    EXPECT_EQ(listener.calls, (std::vector<std::string>{"sound off", "sound on"}));
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{"-------- Game Sound => OFF --------",
                                                      "-------- Game Sound => ON --------",
                                                      "-------- Game Sound => OFF --------"}));
}

// The counter is passed by reference and raised by the call itself. The raised value is the
// exponent, capped at 6: attempt 0 becomes 1 and gives 2 s, attempt 5 becomes 6 and gives 64 s,
// and attempts 6 and 7 stay at 64 s.
TEST_F(AdControllerTest, RetryBackOffDoublesUpToSixtyFourSeconds) {
    std::int32_t attempt = 0;
    std::vector<double> delays;
    for (int i = 0; i < 8; ++i) {
        delays.push_back(AdController::NextRetryDelay(attempt));
    }
    EXPECT_EQ(delays, (std::vector<double>{2, 4, 8, 16, 32, 64, 64, 64}));
    EXPECT_EQ(attempt, 8);

    // At the largest 32-bit value the counter stays put, since adding one would overflow a signed
    // integer.
    attempt = INT32_MAX;
    EXPECT_EQ(AdController::NextRetryDelay(attempt), 64.0);
    EXPECT_EQ(attempt, INT32_MAX);
}

TEST_F(AdControllerTest, RetriedLoadRunsByNameAfterTheBackOffOfGameTime) {
    AdController& c = Create();
    // The controller's own counter carries over between passes, so the listed delays follow from
    // seven retries in a row without a reset.
    for (double expected : {2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 64.0}) {
        const double delay = AdController::NextRetryDelay(c.interstitialRetryAttempt);
        ASSERT_EQ(delay, expected);
        c.Invoke("LoadInterstitial", delay);
        // Small steps of 0.05 s bracket the due time: a 2 s delay is still pending at 1.9 s and
        // must have run by 2.1 s.
        RunFor(delay - 0.1, 0.05);
        EXPECT_TRUE(c.IsInvoking("LoadInterstitial")) << "before " << delay << " s";
        RunFor(0.2, 0.05);
        EXPECT_FALSE(c.IsInvoking("LoadInterstitial")) << "after " << delay << " s";
    }
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(AdControllerTest, DelayedCallsOfEveryFormatAreDeclaredAndHoldWhileTimeStands) {
    AdController& c = Create();
    // The flag is raised beforehand so that its being down at the end proves a delayed call really
    // ran, not just that its entry vanished.
    AdControllerProbe::SetRewardedLoadInFlight(c);
    const char* names[] = {"LoadBanner", "LoadInterstitial", "LoadRewardedAd", "reloadAppOpen",
                           "resetRewardedAdisbeingLoaded"};
    // Delays count scaled game time. With a scale of 0, the 10 s run below adds nothing to them,
    // and all five calls must still be pending.
    engine().time().SetTimeScale(0.0f);
    for (const char* name : names) {
        c.Invoke(name, 2.0);
        EXPECT_TRUE(c.IsInvoking(name)) << name;
    }
    RunFor(10.0);
    for (const char* name : names) {
        EXPECT_TRUE(c.IsInvoking(name)) << name;
    }
    engine().time().SetTimeScale(1.0f);
    // The full 2 s are still to go once time moves again, so 2.1 s is just enough for the calls to
    // fire.
    RunFor(2.1);
    for (const char* name : names) {
        EXPECT_FALSE(c.IsInvoking(name)) << name;
    }
    EXPECT_FALSE(AdControllerProbe::RewardedLoadInFlight(c));
    // A name that the controller had not declared for delayed calls would be expected to show up
    // here as an error.
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(AdControllerTest, RemoteValuesAreRelayedUnchanged) {
    AdController& c = Create();
    const auto remote = AdController::FirebaseRemoteConfig::Bind<&Listener::Remote>(&listener);
    AdController::SubscribeOnFirebaseRemoteConfigSuccess(remote);
    const platform::RemoteValueList values{{"InterstitialLevelGap", platform::RemoteValue("3")},
                                           {"Device_Settings", platform::RemoteValue("{}")}};
    c.OnFirebaseCompleteFetching(values);
    AdController::UnsubscribeOnFirebaseRemoteConfigSuccess(remote);
    // This second, empty delivery comes after unsubscribing, so the listener must still hold
    // exactly one list.
    c.OnFirebaseCompleteFetching({});
    ASSERT_EQ(listener.remote.size(), 1u);
    EXPECT_EQ(listener.remote[0], values);
}

TEST_F(AdControllerTest, RevenueIsForwardedOnlyWhileAnAnalyticsManagerLives) {
    AdController& c = Create();
    platform::AdInfo info;
    info.networkName = "NetworkB";
    info.revenue = 0.5;
    // Without an analytics manager the revenue report is dropped quietly: no event and no error
    // line.
    AdControllerProbe::TrackAdRevenue(c, "Interstitial", info);
    EXPECT_TRUE(analytics.Events().empty());
    EXPECT_TRUE(log_.Errors().empty());

    auto& manager = c.gameObject().AddComponent<analytics::QZAnalysisManager>();
    manager.analyticsType = analytics::QZAnalysisManager::AnalyticsType::FIREBASE;
    // The order matters: one frame starts the manager and lets it ask for the dependency check,
    // the check is then answered, and another frame lets the manager act on the answer and switch
    // sending on.
    Frame();
    analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
    Frame();
    AdControllerProbe::TrackAdRevenue(c, "Rewarded", info);
    ASSERT_EQ(analytics.EventNames(), std::vector<std::string>{"ad_impression"});
    // Index 1 is the ad_source parameter, which carries the network name of the impression.
    EXPECT_EQ(analytics.Events()[0].parameters[1].value,
              platform::AnalyticsValue(std::string("NetworkB")));
}

TEST_F(AdControllerTest, PacingMarksAreSetToNow) {
    AdController& c = Create();
    // Three seconds pass first so that the marks are taken at a later moment than creation. No
    // frame runs between the resets and the comparisons, so exact equality with the current time
    // holds.
    RunFor(3.0);
    c.ResetInterstitialTime();
    c.ResetBannerTime();
    EXPECT_EQ(c.currentTime_Interstitial, engine().time().Now());
    EXPECT_EQ(c.currentTime_banner, engine().time().Now());
    EXPECT_EQ(c.staticAdCount, 0);
}

}  // namespace
