/*
 * Tests a component that queries reachability once per frame while online and shows an alert when
 * a query finds no connection. An open alert suspends the querying, and closing it triggers a new
 * check at once. The tests steer this by setting the fake device's reachability, running frames
 * and dismissing alerts, and they measure it by counting queries, log lines and popups. The static
 * instance refers to the component created last.
 */
#include "prompts/InternetAvailabilityTestScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "support/SystemFixture.h"

namespace {

using platform::NetworkReachability;
using prompts::InternetAvailabilityTestScript;

constexpr const char* kTitle = "No Internet Connection";
constexpr const char* kMessage = "Check Your Internet Connection And Try Again.";
constexpr const char* kNoInternet = "No internet connection";

class InternetAvailabilityTestScriptTest : public testing_support::SystemFixture {
  protected:
    InternetAvailabilityTestScript& Create() {
        return engine()
            .CreateObject("InternetAvailability")
            .AddComponent<InternetAvailabilityTestScript>();
    }
    void GoOffline() { device.reachability = NetworkReachability::NotReachable; }
    void GoOnline(NetworkReachability via = NetworkReachability::ReachableViaCarrierDataNetwork) {
        device.reachability = via;
    }
    /// Reachability queries during `frames` frames.
    int ChecksDuring(int frames) {
        // The result is a difference, so queries made earlier in the test, or directly by a call
        // before this one, are not counted.
        const int before = device.calls.Count("InternetReachability");
        Frames(frames);
        return device.calls.Count("InternetReachability") - before;
    }
};

TEST_F(InternetAvailabilityTestScriptTest, OnlineItChecksOncePerFrameOverEitherNetwork) {
    Create();
    // The start schedules the first check for the next frame.
    EXPECT_EQ(ChecksDuring(1), 0);
    EXPECT_EQ(ChecksDuring(10), 10);
    GoOnline(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(ChecksDuring(10), 10);
    EXPECT_TRUE(alerts.Popups().empty());
    EXPECT_EQ(log_.Count(kNoInternet), 0);
}

TEST_F(InternetAvailabilityTestScriptTest, OfflineAtStartTheAlertComesAndComesBackUntilOnline) {
    GoOffline();
    Create();
    // The first frame runs the start and the second makes the check, which shows the alert in that
    // same frame.
    Frames(2);
    ASSERT_EQ(alerts.Popups().size(), 1u);
    EXPECT_EQ(alerts.calls.Lines(),
              std::vector<std::string>{std::string("ShowAlert(") + kTitle + ", " + kMessage + ")"});
    EXPECT_EQ(log_.Count(kNoInternet), 1);
    // The one subscriber is the component waiting for the alert to close, which is its only way
    // back to checking here.
    EXPECT_EQ(alerts.Latest()->SubscriberCount(), 1);
    // While the alert is up nothing is checked.
    EXPECT_EQ(ChecksDuring(30), 0);

    // Still offline: closing it with either button brings a new one straight back, and the old
    // one is let go of.
    for (int button : {0, 1}) {
        const auto closed = alerts.Latest();
        // No frame runs between the dismissal and the expectations, so the new check and the new
        // alert both happen inside the close callback. Two dismissals after the first alert make
        // three popups and three log lines.
        alerts.DismissLatest(button);
        EXPECT_EQ(closed->SubscriberCount(), 0);
        EXPECT_EQ(alerts.OpenCount(), 1);
        EXPECT_NE(alerts.Latest(), closed);
        EXPECT_EQ(ChecksDuring(5), 0);
    }
    EXPECT_EQ(alerts.Popups().size(), 3u);
    EXPECT_EQ(log_.Count(kNoInternet), 3);

    // Online while the alert is up: nothing happens until it is closed.
    GoOnline();
    EXPECT_EQ(ChecksDuring(10), 0);
    // The check made by closing the alert falls before the count starts; the ten queries that
    // follow come from the per-frame chain it restarts.
    alerts.DismissLatest();
    EXPECT_EQ(alerts.OpenCount(), 0);
    EXPECT_EQ(ChecksDuring(10), 10);
    EXPECT_EQ(alerts.Popups().size(), 3u);
}

TEST_F(InternetAvailabilityTestScriptTest, GoingOfflineWhileWatchingAlertsWithinAFrame) {
    Create();
    Frames(5);
    GoOffline();
    Frame();
    EXPECT_EQ(alerts.Popups().size(), 1u);
    EXPECT_EQ(log_.Count(kNoInternet), 1);
}

TEST_F(InternetAvailabilityTestScriptTest, WithoutAnAlertCheckingStopsUntilTheRetryButton) {
    GoOffline();
    // When the alert cannot be shown there is no close event to resume the checks, so the watcher
    // stays idle even if the network returns, until the retry handler is called.
    alerts.FailNextShows(1);
    InternetAvailabilityTestScript& script = Create();
    Frames(2);
    EXPECT_EQ(log_.Count(kNoInternet), 1);
    EXPECT_TRUE(alerts.Popups().empty());
    EXPECT_EQ(ChecksDuring(30), 0);

    GoOnline();
    script.Retry_Btn_Clicked();
    EXPECT_EQ(ChecksDuring(10), 10);
}

TEST_F(InternetAvailabilityTestScriptTest, EveryExtraCheckWhileWatchingAddsAChain) {
    InternetAvailabilityTestScript& script = Create();
    Frames(3);
    // Each direct call checks at once and then continues frame by frame on its own, without
    // replacing the chain already running. Three chains over four frames give 12 queries.
    script.CheckConnection();
    script.Retry_Btn_Clicked();
    // The two calls checked once each, then three chains run.
    EXPECT_EQ(ChecksDuring(4), 12);
}

TEST_F(InternetAvailabilityTestScriptTest, ItsEndStopsTheChecksAndTheAlertCompletion) {
    GoOffline();
    InternetAvailabilityTestScript& script = Create();
    EXPECT_EQ(InternetAvailabilityTestScript::instance.Get(), &script);
    Frames(2);
    ASSERT_EQ(alerts.Popups().size(), 1u);
    engine().Destroy(script.gameObject());
    Frame();
    // The instance is a reference that turns false once its component is destroyed, so nothing has
    // to reset it by hand.
    EXPECT_FALSE(InternetAvailabilityTestScript::instance);
    // Closing the alert of a component that is gone checks nothing and shows nothing.
    const int before = device.calls.Count("InternetReachability");
    // The alert outlives the component that opened it, so its close event must no longer reach
    // that component.
    alerts.DismissLatest();
    Frames(3);
    EXPECT_EQ(device.calls.Count("InternetReachability"), before);
    EXPECT_EQ(alerts.Popups().size(), 1u);

    // A watching component's pending check ends with it too.
    GoOnline();
    InternetAvailabilityTestScript& watching = Create();
    Frames(3);
    engine().Destroy(watching.gameObject());
    // No frame is run between Destroy and the count, so even the first frame after the destruction
    // must make no query.
    EXPECT_EQ(ChecksDuring(5), 0);
}

TEST_F(InternetAvailabilityTestScriptTest, ALaterComponentTakesTheInstance) {
    InternetAvailabilityTestScript& first = Create();
    InternetAvailabilityTestScript& second = Create();
    // The instance is set as soon as the component is added, before a frame runs, and the earlier
    // component gives way without being removed.
    EXPECT_EQ(InternetAvailabilityTestScript::instance.Get(), &second);
    EXPECT_NE(&first, &second);
}

}  // namespace
