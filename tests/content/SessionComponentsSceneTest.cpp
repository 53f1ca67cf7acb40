/*
 * Loads the game's packaged scenes from disk and checks that the session reporters, the network
 * watcher and the heap watcher placed in them really run. The fixture hands the engine a fake
 * collector, the file scene source and the game's scene list before a test loads a scene by its
 * index. The tests then run frames and read the outcome from component state, the fakes' recorded
 * calls and the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "analytics/QZSessionAnalyticsManager.h"
#include "analytics/QZSessionTimeManager.h"
#include "app/Game.h"
#include "backends/assets/FileResourceLoader.h"
#include "engine/GameObject.h"
#include "prompts/GarbageMemoryManager.h"
#include "prompts/InternetAvailabilityTestScript.h"
#include "support/FakeGarbageCollector.h"
#include "support/SystemFixture.h"

namespace {

/// The packaged scenes, with every platform kind faked.
class SessionComponentsSceneTest : public testing_support::SystemFixture {
  protected:
    SessionComponentsSceneTest() {
        // Registered before a scene loads, so the scene's components meet the fake from their
        // first frame.
        engine().services().Set<platform::GarbageCollector>(&collector);
        engine().SetSceneSource(&scenes);
        engine().SetSceneList({std::begin(app::Game::kSceneList), std::end(app::Game::kSceneList)});
    }

    /// Error lines that name `type`.
    int ErrorsNaming(const std::string& type) const {
        // Counts lines, not occurrences: a line naming the type twice adds 1. Errors that do not
        // mention the type are ignored.
        int n = 0;
        for (const std::string& line : log_.Errors()) {
            n += line.find(type) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    fakes::FakeGarbageCollector collector;
    platform::FileResourceLoader loader{engine(),
                                        std::filesystem::path(WEBGRAB_SOURCE_DIR) / "assets"};
    // Built from loader, which therefore has to be declared first.
    platform::FileSceneSource scenes{loader};
};

TEST_F(SessionComponentsSceneTest, TheReportersRideThePersistentObjectAndCountFromTheStart) {
    engine().LoadScene(0);
    Frames(2);
    engine::Ref<analytics::QZSessionAnalyticsManager> perMinute =
        engine().FindObjectOfType<analytics::QZSessionAnalyticsManager>();
    engine::Ref<analytics::QZSessionTimeManager> sinceStartUp =
        engine().FindObjectOfType<analytics::QZSessionTimeManager>();
    ASSERT_TRUE(perMinute);
    ASSERT_TRUE(sinceStartUp);
    EXPECT_EQ(&perMinute->gameObject(), &sinceStartUp->gameObject());
    EXPECT_EQ(perMinute->gameObject().name(), "AdController");
    EXPECT_EQ(sinceStartUp->sessionThresholds.size(), 11u);

    // The analytics manager of the same object lets the events out once its check succeeds.
    analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
    // 125 seconds in steps of 0.25 pass the marks at 60 and 120 and stop short of 180, hence 2
    // whole minutes.
    RunFor(125, 0.25);
    EXPECT_EQ(perMinute->currentMinutes, 2);
    int sessionEvents = 0;
    for (const std::string& name : analytics.EventNames()) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        sessionEvents += name.rfind("Session_", 0) == 0 ? 1 : 0;
    }
    // 1 and 2 minutes counted, and the 2-minute threshold of the time since start-up.
    EXPECT_EQ(sessionEvents, 3);
    EXPECT_EQ(ErrorsNaming("QZSession"), 0);
}

TEST_F(SessionComponentsSceneTest, TheGameplaySceneWatchesTheNetworkAndTheHeap) {
    engine().LoadScene(1);
    Frames(3);
    ASSERT_TRUE(engine().FindObjectOfType<prompts::InternetAvailabilityTestScript>());
    ASSERT_TRUE(engine().FindObjectOfType<prompts::GarbageMemoryManager>());
    EXPECT_TRUE(prompts::InternetAvailabilityTestScript::instance);
    // The mode is disabled, yet incremental collections are recorded below: the scene requests the
    // collector's work itself.
    EXPECT_EQ(collector.Mode(), platform::GarbageCollectorMode::Disabled);
    EXPECT_GT(device.calls.Count("InternetReachability"), 0);
    EXPECT_GT(collector.calls.Count("CollectIncremental"), 0);
    EXPECT_EQ(ErrorsNaming("InternetAvailabilityTestScript"), 0);
    EXPECT_EQ(ErrorsNaming("GarbageMemoryManager"), 0);
}

}  // namespace
