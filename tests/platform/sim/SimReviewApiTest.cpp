/*
 * Runs the simulated in-app review flow on the fixture's timers and checks when its callbacks
 * arrive and with what. A client first requests the review information and then launches the flow
 * with it; each step completes after its own delay as the fixture's time advances.
 */
#include "platform/sim/SimReviewApi.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/SimFixture.h"

namespace {

using platform::ReviewErrorCode;

class SimReviewApiTest : public testing_support::SimFixture {};

TEST_F(SimReviewApiTest, RequestAndLaunchCompleteAfterTheirDelays) {
    // The settings are the request delay, the launch delay and whether the request fails.
    platform::sim::SimReviewApi api(timers, {0.5, 1.0, false});
    std::shared_ptr<platform::ReviewClient> client = api.CreateClient();
    std::optional<ReviewErrorCode> requested;
    std::shared_ptr<platform::ReviewInfo> info;
    client->RequestReviewFlow([&](ReviewErrorCode code, std::shared_ptr<platform::ReviewInfo> i) {
        requested = code;
        info = std::move(i);
    });
    // The two runs bracket the 0.5 s delay: nothing at 0.45 s, done by 0.55 s.
    RunFor(0.45);
    EXPECT_FALSE(requested);
    RunFor(0.1);
    ASSERT_EQ(requested, ReviewErrorCode::NoError);
    ASSERT_TRUE(info);

    std::optional<ReviewErrorCode> launched;
    client->LaunchReviewFlow(info, [&](ReviewErrorCode code) { launched = code; });
    RunFor(0.95);
    EXPECT_FALSE(launched);
    RunFor(0.1);
    EXPECT_EQ(launched, ReviewErrorCode::NoError);
    EXPECT_EQ(log_.Texts().size(), 4u);
}

TEST_F(SimReviewApiTest, SettingMakesTheRequestFailWithoutInformation) {
    platform::sim::SimReviewApi api(timers, {0.5, 1.0, true});
    auto client = api.CreateClient();
    std::optional<ReviewErrorCode> requested;
    // Starts true, so a false at the end can come only from a callback that received no
    // information.
    bool gotInfo = true;
    client->RequestReviewFlow([&](ReviewErrorCode code, std::shared_ptr<platform::ReviewInfo> i) {
        requested = code;
        gotInfo = i != nullptr;
    });
    RunFor(1.0);
    EXPECT_EQ(requested, ReviewErrorCode::RequestFlowFailed);
    EXPECT_FALSE(gotInfo);
}

TEST_F(SimReviewApiTest, ReleasedClientDropsItsCompletions) {
    platform::sim::SimReviewApi api(timers, {0.5, 1.0, false});
    auto client = api.CreateClient();
    bool called = false;
    client->RequestReviewFlow(
        [&](ReviewErrorCode, std::shared_ptr<platform::ReviewInfo>) { called = true; });
    // The test held this client, and its pending request must end with it: the callback stays
    // silent even after twice the delay.
    client.reset();
    RunFor(1.0);
    EXPECT_FALSE(called);
}

}  // namespace
