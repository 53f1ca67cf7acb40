/*
 * Loads the packaged splash scene over fake services and follows its start-up. The tests step
 * frames and finish the dependency check and the remote fetch by hand, so each stage can be seen
 * to wait for the one before: analytics, then the fetch, then the ads. What the services were
 * asked is read from the fakes' call logs, which keep growing until cleared.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/AdController.h"
#include "analytics/QZAnalysisManager.h"
#include "backends/assets/FileResourceLoader.h"
#include "support/SystemFixture.h"

namespace {

using ads::AdController;
using analytics::QZAnalysisManager;

/// The packaged scenes of the app, loaded as the game loads them, over the fakes.
class SplashSceneTest : public testing_support::SystemFixture {
  protected:
    // Both members are built before this body runs, so the engine gets the address of a finished
    // scene source. The list's order sets the indices: LoadScene(0) is Splash and LoadScene(1) is
    // Gameplay.
    SplashSceneTest() {
        engine().SetSceneSource(&scenes);
        engine().SetSceneList({"Splash", "Gameplay", "MainMenu"});
    }

    platform::FileResourceLoader loader{engine(),
                                        std::filesystem::path(WEBGRAB_SOURCE_DIR) / "assets"};
    // Declared after `loader`, which it is built from; members are initialised in declaration
    // order.
    platform::FileSceneSource scenes{loader};
};

TEST_F(SplashSceneTest, PersistentObjectStartsTheControllerAndTheAnalyticsAndSurvives) {
    engine().LoadScene(0);
    Frame();
    ASSERT_TRUE(AdController::instance);
    ASSERT_TRUE(QZAnalysisManager::Instance);
    engine::GameObject& persistent = AdController::instance->gameObject();
    EXPECT_EQ(&QZAnalysisManager::Instance->gameObject(), &persistent);
    EXPECT_TRUE(AdController::instance->dontDestroyOnLoad);
    EXPECT_EQ(QZAnalysisManager::Instance->analyticsType,
              QZAnalysisManager::AnalyticsType::FIREBASE);
    EXPECT_EQ(mediation.calls.Lines(),
              (std::vector<std::string>{"SetHasUserConsent(true)", "SetDoNotSell(false)"}));
    EXPECT_EQ(prefs.GetInt("GameSession"), 1);

    Frame();
    EXPECT_EQ(analytics.calls.Ops(),
              (std::vector<std::string>{"SetConsent", "CheckAndFixDependencies"}));
    analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
    Frame();
    EXPECT_TRUE(QZAnalysisManager::Instance->sendAnalytics);
    EXPECT_EQ(log_.Count("=================> Firebase Initialized Successfully =================>"),
              1);

    // Taken before the scene changes, so that it can tell afterwards whether the object was
    // destroyed.
    engine::Ref<engine::GameObject> handle = persistent.GetRef();
    engine().LoadScene("MainMenu");
    Frame();
    engine().LoadScene(1);
    Frame();
    EXPECT_TRUE(handle);
    EXPECT_TRUE(AdController::instance);
    EXPECT_TRUE(QZAnalysisManager::Instance);
    EXPECT_EQ(prefs.GetInt("GameSession"), 1);
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(SplashSceneTest, EndOfTheAnalyticsStartUpFetchesAndTheEndOfTheFetchStartsTheAds) {
    for (const platform::DependencyStatus status :
         {platform::DependencyStatus::Available, platform::DependencyStatus::UnavailableInvalid}) {
        SCOPED_TRACE(static_cast<int>(status));
        ResetAllStatics();
        engine().LoadScene(0);
        // Two frames are enough for the dependency check to be asked for, which must happen before
        // it is completed below.
        Frames(2);
        mediation.calls.Clear();
        remoteConfig.calls.Clear();
        // Nothing fetches or starts the ads before the analytics start-up has ended.
        Frames(30);
        EXPECT_TRUE(remoteConfig.calls.Calls().empty());
        EXPECT_EQ(mediation.calls.Count("InitializeSdk"), 0);

        analytics.CompleteDependencyCheck(status);
        Frame();
        EXPECT_EQ(remoteConfig.calls.Lines(), std::vector<std::string>{"FetchAsync(0)"});
        EXPECT_EQ(mediation.calls.Count("InitializeSdk"), 0);

        // A failed fetch ends the configuration step too.
        platform::FetchInfo failed;
        failed.lastFetchStatus = platform::LastFetchStatus::Failure;
        remoteConfig.SetInfo(failed);
        // No frame is run after this: the ads must start inside the call that ends the fetch.
        remoteConfig.CompleteFetch();
        EXPECT_EQ(mediation.calls.Ops(), (std::vector<std::string>{"SubscribeSdkInitialized",
                                                                   "SetSdkKey", "InitializeSdk"}));
        ASSERT_TRUE(AdController::instance);
        EXPECT_TRUE(AdController::instance->iapInstance);
        EXPECT_EQ(prefs.GetInt("AppOpenSplash"), 1);
        // The object survives scene loads, so it is destroyed here, and the stored key deleted, to
        // give the second status a fresh start.
        engine().Destroy(AdController::instance->gameObject());
        Frame();
        prefs.DeleteKey("AppOpenSplash");
    }
}

}  // namespace
