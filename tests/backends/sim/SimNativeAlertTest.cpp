/*
 * Checks the simulated native alert, which shows itself, stays open for a set number of seconds
 * and then closes with its first button. Each test builds an alert service over the fixture's
 * timers and record file, subscribes handlers and moves time on with RunFor. What the handlers
 * received is then compared with the log and the record.
 */
#include "backends/sim/SimNativeAlert.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/SimFixture.h"

namespace {

// Pressed is a public member so that Bind can take its address. The vector keeps each call, so a
// second completion would show as an extra element.
class SimNativeAlertTest : public testing_support::SimFixture {
  public:
    void Pressed(int button) { pressed.push_back(button); }
    std::vector<int> pressed;
};

TEST_F(SimNativeAlertTest, AlertIsLoggedAndDismissedWithTheFirstButtonAfterTheDelay) {
    platform::sim::SimNativeAlert alerts(timers, file, 1.5);
    std::shared_ptr<platform::AlertPopup> popup =
        alerts.ShowAlert("No Internet", "Check your connection.", {"Retry", "Later"});
    ASSERT_TRUE(popup);
    popup->SubscribeCompletion(
        platform::AlertCompletionHandler::Bind<&SimNativeAlertTest::Pressed>(this));
    EXPECT_EQ(log_.Texts(),
              std::vector<std::string>{"SimNativeAlert: shown \"No Internet\": \"Check your "
                                       "connection.\" [Retry, Later]"});
    // Dropping the handle does not close the alert: the platform keeps it.
    popup.reset();
    // 1.4 s is short of the 1.5 s delay, and the next 0.2 s brings the total to 1.6 s.
    RunFor(1.4);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(alerts.OpenCount(), 1u);
    RunFor(0.2);
    EXPECT_EQ(pressed, std::vector<int>{0});
    EXPECT_EQ(alerts.OpenCount(), 0u);
    RunFor(5.0);
    EXPECT_EQ(pressed, std::vector<int>{0});

    // Both moments are in the record, the closing one in a later frame.
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_GT(records[1]["frame"], records[0]["frame"]);
    EXPECT_EQ(RecordsWithoutFrames(),
              (std::vector<nlohmann::ordered_json>{
                  nlohmann::ordered_json::parse(
                      R"({"service":"NativeAlert","call":"ShowAlert","title":"No Internet",)"
                      R"("message":"Check your connection.","buttons":["Retry","Later"]})"),
                  nlohmann::ordered_json::parse(
                      R"({"service":"NativeAlert","call":"AlertClosed","title":"No Internet",)"
                      R"("button":0,"label":"Retry"})"),
              }));
}

TEST_F(SimNativeAlertTest, HandlerMayUnsubscribeItselfAndLateHandlersAreNotKept) {
    platform::sim::SimNativeAlert alerts(timers, file, 0.5);
    auto popup = alerts.ShowAlert("Try Later", "Ad is Not Available right now.", {});
    const auto self = platform::AlertCompletionHandler::Bind<&SimNativeAlertTest::Pressed>(this);
    int others = 0;
    // Subscribed before `self`, so it removes that handler while the completion is still going
    // through the list. `self` is expected to run once all the same.
    popup->SubscribeCompletion(platform::AlertCompletionHandler::Lambda([&](int) {
        popup->UnsubscribeCompletion(self);
        ++others;
    }));
    popup->SubscribeCompletion(self);
    EXPECT_TRUE(log_.Contains("[OK]"));
    RunFor(1.0);
    // A removal during the completion applies from the next one; the alert completes once.
    EXPECT_EQ(others, 1);
    EXPECT_EQ(pressed, std::vector<int>{0});
    // The alert has closed by now, so this handler is neither called at once nor in the following
    // second.
    popup->SubscribeCompletion(self);
    RunFor(1.0);
    EXPECT_EQ(pressed, std::vector<int>{0});
    // The platform's own button is what the record shows, and the alert closed once.
    const auto records = RecordsWithoutFrames();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["buttons"], nlohmann::ordered_json::parse(R"(["OK"])"));
    EXPECT_EQ(records[1]["call"], "AlertClosed");
    EXPECT_EQ(records[1]["label"], "OK");
}

}  // namespace
