/*
 * Runs the start-up chain over fakes, from the dependency check through the remote configuration
 * fetch to the start of the ads. One fixture loads the packaged scenes and the other a small scene
 * it writes itself; both drive the chain by hand: load the scene, run frames, answer the
 * dependency check, then complete the fetch. The tests check that fetched values arrive before the
 * ads start, that a stalled step delays that start without repeating it, and that a scene file's
 * entries and listeners are wired or refused. The manager, the values and the controller are
 * reached through statics, so their state is shared beyond one object.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adpolicy/DeviceSettingsManager.h"
#include "ads/AdController.h"
#include "ads/AdsIds.h"
#include "analytics/FbRemoteValues.h"
#include "analytics/QZAnalysisManager.h"
#include "backends/assets/FileResourceLoader.h"
#include "support/SystemFixture.h"
#include "support/TempFolder.h"

namespace {

using ads::AdController;
using analytics::FbRemoteValues;
using analytics::QZAnalysisManager;

/// The packaged splash scene over the fakes: the chain from the analytics start-up through the
/// remote configuration to the ad start-up.
class RemoteConfigStartupTest : public testing_support::SystemFixture {
  protected:
    // The order of the list matters: BootToTheFetch loads by index, and index 0 has to be the
    // splash.
    RemoteConfigStartupTest() {
        engine().SetSceneSource(&scenes);
        engine().SetSceneList({"Splash", "Gameplay", "MainMenu"});
    }

    /// The splash loaded and its analytics start-up ended (with the dependencies available).
    void BootToTheFetch() {
        engine().LoadScene(0);
        Frames(2);
        // The check is answered only after the scene has run two frames; the frame that follows
        // lets the answer lead on to the fetch.
        analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
        Frame();
    }

    // Values and status go into the fake before CompleteFetch, because completing is what makes
    // the game read them. With no values given, the fetch ends with an empty set.
    void EndFetch(platform::LastFetchStatus status,
                  const std::vector<std::pair<std::string, std::string>>& values = {}) {
        remoteConfig.SetValues(values);
        platform::FetchInfo info;
        info.lastFetchStatus = status;
        remoteConfig.SetInfo(info);
        remoteConfig.CompleteFetch();
    }

    int AdStarts() const { return mediation.calls.Count("InitializeSdk"); }

    // Declared before scenes, which is built from it: members are constructed in declaration
    // order.
    platform::FileResourceLoader loader{engine(),
                                        std::filesystem::path(WEBGRAB_SOURCE_DIR) / "assets"};
    platform::FileSceneSource scenes{loader};
};

TEST_F(RemoteConfigStartupTest, FetchedValuesReachTheGameBeforeTheAdsStart) {
    BootToTheFetch();
    ASSERT_EQ(remoteConfig.calls.LinesOf("FetchAsync"), std::vector<std::string>{"FetchAsync(0)"});
    EXPECT_EQ(AdStarts(), 0);
    // The four configured keys, then the built-in policy entries.
    const auto& entries = QZAnalysisManager::Instance->remote_Data;
    // The order is checked as well as the names, since entries[4] below has to be Device_Settings.
    std::vector<std::string> names;
    for (const auto& e : entries) {
        names.push_back(e->name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"interstitialLevelGap", "bannerAdEnabled", "openAdEnabled",
                                        "interGap10Onward", "Device_Settings", "LowEndDevices"}));
    // The policy the game ships with, sent back as the fetched document.
    const std::string document = entries[4]->DefaultValue_Json;

    // LowEndDevices gets no fetched value here. The gap of "4.7" is there for the conversion: it
    // arrives as 4, so the fraction is cut off and not rounded to 5.
    EndFetch(platform::LastFetchStatus::Success, {{"interstitialLevelGap", "3"},
                                                  {"bannerAdEnabled", "false"},
                                                  {"openAdEnabled", "false"},
                                                  {"interGap10Onward", "4.7"},
                                                  {"Device_Settings", document}});
    EXPECT_EQ(FbRemoteValues::interstitialLevelGap, 3);
    EXPECT_FALSE(FbRemoteValues::bannerAdEnabled);
    EXPECT_FALSE(FbRemoteValues::openAdEnabled);
    EXPECT_EQ(FbRemoteValues::interGap10Onward, 4);
    EXPECT_EQ(log_.Count("RemoteConfig_InterstitialLevelGapFetched 3"), 1);
    EXPECT_EQ(log_.Count("RemoteConfig_BannerAdEnabledFetched False"), 1);
    EXPECT_EQ(log_.Count("RemoteConfig_OpenAdEnabledFetched False"), 1);
    EXPECT_EQ(log_.Count("RemoteConfig_InterGap10OnwardFetched 4"), 1);

    // The end of the step started the ads, which applied the fetched policy document.
    EXPECT_EQ(AdStarts(), 1);
    const engine::Ref<adpolicy::DeviceSettingsManager> policy =
        AdController::instance->gameObject().GetComponent<adpolicy::DeviceSettingsManager>();
    ASSERT_TRUE(policy);
    EXPECT_EQ(policy->deviceSettingsJson, document);
    EXPECT_TRUE(policy->_adsSettings);

    // Nothing starts them a second time: not the wait, not another end of the step.
    RunFor(ads::AdsIds::AdStartWaitSeconds() + 1.0);
    QZAnalysisManager::Instance->OnRemoteConfigInitialized.Invoke();
    EXPECT_EQ(AdStarts(), 1);
    // The single line comes from the Invoke above. A count of 2 would mean that the elapsed wait
    // had also tried to start the ads.
    EXPECT_EQ(log_.Count("Ad start-up has already run in this launch; this call changes nothing"),
              1);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
}

/// How the configuration step can fail to end.
enum class Stuck { PendingFetch, FetchCannotStart, AnalyticsNeverAnswer };

class StuckStepTest : public RemoteConfigStartupTest, public ::testing::WithParamInterface<Stuck> {
  public:
    // Brings the chain to the stall named by the parameter. The ad wait must be set before this
    // call, because each case loads the splash.
    void Stall() {
        switch (GetParam()) {
            case Stuck::PendingFetch:
                BootToTheFetch();
                // The fetch call does complete here, but with a status that is still pending,
                // which does not count as the end of the step.
                EndFetch(platform::LastFetchStatus::Pending);
                break;
            case Stuck::FetchCannotStart:
                // Armed before the boot, since the fetch is requested during it.
                remoteConfig.calls.ThrowOn("FetchAsync", "fetch refused");
                BootToTheFetch();
                break;
            case Stuck::AnalyticsNeverAnswer:
                // Same frames as BootToTheFetch, but the dependency check is left unanswered, so
                // no fetch is requested.
                engine().LoadScene(0);
                Frames(2);
                break;
        }
    }
};

TEST_P(StuckStepTest, AdsStartOnceAfterTheConfiguredWait) {
    // The wait of the settings file (here 2 s) counts from the controller's first frame.
    ads::AdsIds::Values ids;
    ids.AdStartWaitSeconds = 2.0;
    ads::AdsIds::Set(ids);
    Stall();
    // 1.5 s is short of the 2 s wait and the next 1.0 s brings it to 2.5 s, leaving half a second
    // either side for the few frames Stall has run.
    RunFor(1.5);
    EXPECT_EQ(AdStarts(), 0);
    RunFor(1.0);
    EXPECT_EQ(AdStarts(), 1);
    EXPECT_EQ(log_.Count("Ad start-up: the remote configuration has not ended after 2 seconds; "
                         "the ads start with the local device policy"),
              1);
    // A late end of the step changes nothing.
    QZAnalysisManager::Instance->OnRemoteConfigInitialized.Invoke();
    RunFor(10.0);
    EXPECT_EQ(AdStarts(), 1);
    EXPECT_TRUE(log_.Errors().empty()) << log_.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Steps, StuckStepTest,
                         ::testing::Values(Stuck::PendingFetch, Stuck::FetchCannotStart,
                                           Stuck::AnalyticsNeverAnswer));

/// A scene of its own, written to a temporary folder.
class RemoteEntrySceneTest : public testing_support::SystemFixture {
  protected:
    RemoteEntrySceneTest() {
        engine().SetSceneSource(&scenes);
        engine().SetSceneList({"Main"});
    }
    // Call it before LoadScene. The handler name is spliced into the listener of gapKey, so a test
    // can pass a valid or an unknown one; the entry "quiet" has no listener at all.
    void WriteScene(const std::string& handler) {
        std::filesystem::create_directories(folder.Path() / "Scenes");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a test loads it.
        std::ofstream(folder.Path() / "Scenes" / "Main.json") << R"({"kind": "scene", "objects": [
          {"name": "P", "components": [
            {"type": "FbRemoteValues", "id": "values"},
            {"type": "QZAnalysisManager", "id": "manager", "fields": {
              "remote_Data": [
                {"name": "gapKey", "type": 0, "DefaultValue_Number": 6,
                 "onFetched": [{"target": "values", "method": ")" + handler +
                                                                     R"("}]},
                {"name": "quiet", "type": 1, "DefaultValue_String": "x"}],
              "OnFirebaseInitialized": [{"target": "manager", "method": "FetchFireBase"}]}}]}]})";
    }

    // Comes before loader, which takes its path when constructed.
    test::TempFolder folder;
    platform::FileResourceLoader loader{engine(), folder.Path()};
    platform::FileSceneSource scenes{loader};
};

TEST_F(RemoteEntrySceneTest, EntriesAndTheirListenersComeFromTheSceneFile) {
    WriteScene("InterstitialLevelGap");
    engine().LoadScene("Main");
    Frames(2);
    ASSERT_TRUE(log_.Errors().empty()) << log_.Errors().front();
    // A reference, so the checks after the fetch see the entries as the fetch left them.
    const auto& entries = QZAnalysisManager::Instance->remote_Data;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->DefaultValue_Number, 6);
    EXPECT_EQ(entries[1]->DefaultValue_String, "x");
    EXPECT_FALSE(entries[1]->onFetched) << "no listeners given: none";

    analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
    Frame();
    platform::FetchInfo info;
    info.lastFetchStatus = platform::LastFetchStatus::Success;
    remoteConfig.SetInfo(info);
    remoteConfig.SetValues({{"gapKey", "8"}, {"quiet", "y"}});
    remoteConfig.CompleteFetch();
    EXPECT_EQ(FbRemoteValues::interstitialLevelGap, 8);
    // The fetched text replaces the default in the entry itself, even with no listener to pass it
    // on.
    EXPECT_EQ(entries[1]->DefaultValue_String, "y");
}

// One extra letter in the handler's name is enough to refuse the whole scene, not just that
// listener: the error names the handler and the file, and no manager is left behind.
TEST_F(RemoteEntrySceneTest, AListenerNamingNoHandlerRejectsTheScene) {
    WriteScene("InterstitialLevelGapp");
    engine().LoadScene("Main");
    Frame();
    // Must be an ASSERT, as the next lines index the first error.
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors()[0].find("InterstitialLevelGapp"), std::string::npos);
    EXPECT_NE(log_.Errors()[0].find("Main.json"), std::string::npos);
    EXPECT_FALSE(QZAnalysisManager::Instance);
}

}  // namespace
