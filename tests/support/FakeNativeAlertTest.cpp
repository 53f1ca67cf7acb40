/*
 * Checks the alert fake with a client that reopens an alert from inside its own completion, and
 * with a caller that is refused twice. Control runs in a loop through Watcher: Show stores the
 * popup and subscribes, Dismiss fires OnComplete, and OnComplete may call Show again before
 * Dismiss has returned. The tests then read the fake's popups, open count and recorded calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "support/FakeNativeAlert.h"

namespace {

using ::testing::ElementsAre;

// Behaves like the connectivity watcher: on completion it unsubscribes itself from the popup
// it stored and, while "offline", shows the next alert at once.
struct Watcher {
    platform::NativeAlert* alerts = nullptr;
    std::shared_ptr<platform::AlertPopup> alert;
    std::vector<int> pressed;
    bool offline = true;

    // Builds a new handler on every call; OnComplete relies on it matching the one that Show
    // subscribed.
    platform::AlertCompletionHandler Handler() {
        return platform::AlertCompletionHandler::Bind<&Watcher::OnComplete>(this);
    }
    void Show() {
        alert = alerts->ShowAlert("No Internet Connection", "Check it.", {});
        if (alert) {
            alert->SubscribeCompletion(Handler());
        }
    }
    void OnComplete(int button) {
        pressed.push_back(button);
        // Unsubscribing must come before Show, which overwrites alert: in the other order the new
        // popup would lose its handler and the closed one would keep it.
        if (alert) {
            alert->UnsubscribeCompletion(Handler());
        }
        if (offline) {
            Show();
        }
    }
};

TEST(FakeNativeAlert, CompletionFiresOnceAndMayShowTheNextAlertFromInside) {
    fakes::FakeNativeAlert alerts;
    Watcher watcher;
    watcher.alerts = &alerts;
    watcher.Show();
    alerts.DismissLatest(0);  // still offline: a second alert comes up from the handler
    watcher.offline = false;
    // The newest popup is now the second one, so pressed grows from 0 to 0, 1 and no third alert
    // follows.
    alerts.DismissLatest(1);

    EXPECT_THAT(watcher.pressed, ElementsAre(0, 1));
    ASSERT_EQ(alerts.Popups().size(), 2u);
    EXPECT_EQ(alerts.OpenCount(), 0);
    for (const auto& popup : alerts.Popups()) {
        EXPECT_EQ(popup->SubscriberCount(), 0) << "the handler unsubscribed itself";
        EXPECT_THROW(popup->Dismiss(0), std::logic_error) << "an alert closes once";
    }
    EXPECT_THAT(watcher.pressed, ElementsAre(0, 1));
}

TEST(FakeNativeAlert, FailedShowsAnswerNullThenAlertsShowAgain) {
    fakes::FakeNativeAlert alerts;
    alerts.FailNextShows(2);
    EXPECT_EQ(alerts.ShowAlert("Try Later", "Ad is Not Available right now.", {}), nullptr);
    EXPECT_EQ(alerts.ShowAlert("Try Later", "again", {"Retry", "Cancel"}), nullptr);
    auto popup = alerts.ShowAlert("Try Later", "third", {});
    ASSERT_NE(popup, nullptr);
    // Refused calls are recorded but store no popup: the failure count goes 2, 1, 0, and the third
    // call gets through.
    EXPECT_EQ(alerts.Popups().size(), 1u);
    EXPECT_THAT(
        alerts.calls.Lines(),
        ElementsAre("ShowAlert(Try Later, Ad is Not Available right now.)",
                    "ShowAlert(Try Later, again, Retry, Cancel)", "ShowAlert(Try Later, third)"));

    // A handler subscribed after the alert closed is never called.
    int late = 0;
    alerts.DismissLatest();
    popup->SubscribeCompletion(platform::AlertCompletionHandler::Lambda([&](int) { ++late; }));
    EXPECT_EQ(late, 0);
    EXPECT_EQ(alerts.Latest()->SubscriberCount(), 0);
}

}  // namespace
